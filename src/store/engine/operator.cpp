// The operator in charge of the store's waits and notices, and the silent one used before any.
#include "tx/store/operator.h"

#include <chrono>
#include <thread>

namespace tx {
namespace {

class NobodyThere final : public Operator {
 public:
  void messageLine(std::string_view) override {}
  std::string notice(std::string_view, const std::vector<std::string>&, Box) override { return "S"; }
  void progress(std::string_view) override {}
  bool escPending() override { return false; }
  void pause(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

Operator*& slot() {
  static NobodyThere fallback;
  static Operator* current = &fallback;
  return current;
}

}  // namespace

Operator& op() { return *slot(); }
void setOperator(Operator* o) { slot() = o; }

}  // namespace tx
