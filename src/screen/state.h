// Internal: the state behind the screen routines (one per Screen).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "tx/screen/colors.h"
#include "tx/screen/get.h"
#include "tx/screen/screen.h"
#include "tx/screen/windows.h"

namespace tx::screen {

struct SavedRegion {
  int top, left, bottom, right;
  std::vector<Cell> cells;
};

struct State {
  State();
  std::map<int, WindowRec> windows;
  std::map<int, SavedRegion> saved;
  ScreenVars vars;
  LayoutPositions positions;
  ColorSettings colors;
  LWindowMain main;
  std::vector<LDialog*> dialogs;                   // main first; the last is active
  std::vector<std::unique_ptr<LDialog>> owned;     // dialogs made by LDLGSHOW
  Get* activeGet = nullptr;
  std::function<void(std::string_view)> pasteIntoActive;  // set while a field is edited
  std::function<std::string()> copyActive;
  bool hotKeysOff = false;
  int inkeyDepth = 0;
};

// Small drawing helpers shared by the boxes.
void drawFrame(Surface& s, int top, int left, int bottom, int right, uint8_t attr, std::string_view title = "");
// Wraps a line to width (at blanks when it can).
std::vector<std::string> wrapLine(std::string_view line, size_t width);
std::vector<std::string> splitLines(std::string_view text);  // at CR LF / LF
std::string joinLines(const std::vector<std::string>& lines);  // CR LF
void diagnostic(std::string_view text);  // the short "LWVW" box

}  // namespace tx::screen

namespace tx {
class Operator;
}
namespace tx::screen {
std::unique_ptr<tx::Operator> makeScreenOperator();
}
