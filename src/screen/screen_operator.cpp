// The store's operator channel served by the screen: message line, notices, progress, Esc, pauses.
#include "state.h"
#include "tx/store/operator.h"

namespace tx::screen {

namespace {
class ScreenOperator : public tx::Operator {
 public:
  void messageLine(std::string_view text) override { MENS(0, text); }
  std::string notice(std::string_view title, const std::vector<std::string>& lines, tx::Box box) override {
    std::string r = AVISOSN(lines, int(box), {}, title);
    if (box == tx::Box::YesNoCancel && r == "I") return "";
    return r;
  }
  void progress(std::string_view text) override {
    if (text.empty()) FECHAJAN(10);
    else MENS(3, text);
  }
  bool escPending() override {
    auto e = display().poll();
    return e && e->key == key::Esc;
  }
  void pause(int ms) override { display().sleep(ms); }
};
}  // namespace

std::unique_ptr<tx::Operator> makeScreenOperator() { return std::make_unique<ScreenOperator>(); }

}  // namespace tx::screen
