// A stand-in for whoever runs the program, for tests of the store's waits and notices: records
// everything shown, answers questions from a queue (default "S"), reports Esc after a given
// number of polls, and can wait in virtual time.
#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tx/store/operator.h"

namespace tx {

struct ShownNotice {
  std::string title;
  std::vector<std::string> lines;
  Box box;
};

class RecordingOperator : public Operator {
 public:
  void messageLine(std::string_view text) override { messageLines.emplace_back(text); }
  std::string notice(std::string_view title, const std::vector<std::string>& lines, Box box) override {
    notices.push_back({std::string(title), lines, box});
    if (answers.empty()) return "S";
    std::string a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
  void progress(std::string_view text) override { progressTexts.emplace_back(text); }
  bool escPending() override {
    ++polls;
    return escAfterPolls >= 0 && polls > escAfterPolls;
  }
  void pause(int ms) override {
    pausedMs += ms;
    if (realPause) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }

  std::vector<std::string> messageLines;
  std::vector<std::string> progressTexts;
  std::vector<ShownNotice> notices;
  std::vector<std::string> answers;  // consumed front to back
  int escAfterPolls = -1;            // -1 never
  int polls = 0;
  long pausedMs = 0;
  bool realPause = true;             // false: virtual time (tests count pausedMs)
};

}  // namespace tx
