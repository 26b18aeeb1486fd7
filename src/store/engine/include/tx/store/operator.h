// How the data store (and every layer below the screens) talks to the operator.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tx {

// Box types of the question and notice box.
enum class Box : int {
  Info = 0,         // information, one button
  YesNo = 2,        // answers "S" or "N"
  YesNoCancel = 3,  // answers "S", "N" or "" (cancel)
  Error = 8,        // error notice
};

// The screen toolkit implements this; until a screen exists, and in tests, RecordingOperator
// captures what would have been shown.
class Operator {
 public:
  virtual ~Operator() = default;
  // The message line (status bar); an empty text clears it.
  virtual void messageLine(std::string_view text) = 0;
  // A modal notice or question box. Returns the answer ("S", "N", "" ...).
  virtual std::string notice(std::string_view title, const std::vector<std::string>& lines, Box box) = 0;
  // The progress message window ("Verificando o Arquivo ..."); an empty text closes it.
  virtual void progress(std::string_view text) = 0;
  // Reads one key from the keyboard buffer without waiting: true when it was Esc.
  virtual bool escPending() = 0;
  // Waits `ms` milliseconds (lock polls); tests may make this virtual time.
  virtual void pause(int ms) = 0;
};

struct ShownNotice {
  std::string title;
  std::vector<std::string> lines;
  Box box;
};

// Records everything shown; answers notices from a queue (default "S"), reports Esc after a
// given number of polls.
class RecordingOperator : public Operator {
 public:
  void messageLine(std::string_view text) override { messageLines.emplace_back(text); }
  std::string notice(std::string_view title, const std::vector<std::string>& lines, Box box) override;
  void progress(std::string_view text) override { progressTexts.emplace_back(text); }
  bool escPending() override;
  void pause(int ms) override;

  std::vector<std::string> messageLines;
  std::vector<std::string> progressTexts;
  std::vector<ShownNotice> notices;
  std::vector<std::string> answers;  // consumed front to back
  int escAfterPolls = -1;            // -1 never
  int polls = 0;
  long pausedMs = 0;
  bool realPause = true;             // false: virtual time (tests count pausedMs)
};

// The operator in charge; defaults to a RecordingOperator until the screen installs its own.
Operator& op();
void setOperator(Operator* o);

}  // namespace tx
