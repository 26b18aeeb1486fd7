// The current operator channel and the recording implementation used before a screen exists.
#include "tx/store/operator.h"

#include <chrono>
#include <thread>

namespace tx {
namespace {
Operator*& slot() {
  static RecordingOperator fallback;
  static Operator* current = &fallback;
  return current;
}
}  // namespace

std::string RecordingOperator::notice(std::string_view title, const std::vector<std::string>& lines, Box box) {
  notices.push_back({std::string(title), lines, box});
  if (answers.empty()) return "S";
  std::string a = answers.front();
  answers.erase(answers.begin());
  return a;
}

bool RecordingOperator::escPending() {
  ++polls;
  return escAfterPolls >= 0 && polls > escAfterPolls;
}

void RecordingOperator::pause(int ms) {
  pausedMs += ms;
  if (realPause) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

Operator& op() { return *slot(); }
void setOperator(Operator* o) { slot() = o; }

}  // namespace tx
