// The store's one callback to whoever runs the program: what a wait for another terminal needs
// (the message line, a poll for Esc, a pause between polls) and the store's notices and yes/no
// questions. The screen (tx::screen) and the batch run (tx2022's batch operator) implement it
// where they live; the store never knows which one it talks to.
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

// The operator in charge. Until the screen or a batch run installs its own, nobody is told
// anything and every question gets "S" (tests install their own to see what was shown).
Operator& op();
void setOperator(Operator* o);

}  // namespace tx
