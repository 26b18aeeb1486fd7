// The static frames of the entry screens and dialogs: boxes, titles, line labels and column
// headings, kept as data (data/frames/frames.txt, built into the program) and drawn into their
// numbered windows. A frame is only drawn here; the screens that edit it place their fields.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tx/tax/exercise.h"

namespace tx::screen {

// One frame: the numbered window it is written into, where, and its rows of text.
struct FrameDef {
  std::string name;                  // "tela6", "pagina56", "quotas", "simulador" ...
  int window = 3;                    // number of the text window (windows.h)
  int top = 1, left = 0;             // grid position of the first cell
  int height = 0, width = 0;         // rows x columns
  std::vector<std::u32string> rows;  // `height` rows of `width` characters; year marks kept
};

// The years a frame shows: "@A" in the data stands for CANOATUAL ("22"), "@N" for CANOANTER
// ("21"), "@S" for CANOANTES ("20").
struct FrameYears {
  std::string CANOATUAL = tax::YearDigits<0>::text, CANOANTER = tax::YearDigits<-1>::text,
              CANOANTES = tax::YearDigits<-2>::text;
  static FrameYears of(std::string_view CANOATUAL);  // the other two counted back from it
};

// Reads frame data. Each frame is a header line "= name window top left height width" followed
// by `height` row lines, each written after a "|" (shorter rows are padded with blanks); "#"
// starts a comment line; empty lines are skipped. On a fault `error` says where and the result
// is empty.
std::vector<FrameDef> parseFrames(std::string_view text, std::string* error);

// Every frame built into the program, and one by name (nullptr when there is none).
const std::vector<FrameDef>& frames();
const FrameDef* findFrame(std::string_view name);

// The frame's rows as they show (year marks replaced). Pure.
std::vector<std::string> frameRows(const FrameDef& f, const FrameYears& y);
// The frame as the text codes a window takes (ESCRJAN): box-drawing characters in the
// window's frame colour (code 2), other text in its text colour (code 1), four or more equal
// characters in a row as a repeat code (REP). Pure.
std::string frameText(const FrameDef& f, const FrameYears& y);

// Draws frame `name`: REDEFJAN of its window with the screen colours (COR_TEL1, COR_TEL2,
// COR_TEL3), ABREJAN and ESCRJAN, the years from the program's CANOATUAL. Returns the window
// number (the caller closes it with FECHAJAN), 0 when there is no such frame.
int showFrame(std::string_view name);

// The name of the frame of screens 1-5 by the page on show (OPCIR_1: 11 ... 58), and of
// screens 6-23 (`variant` picks one of a screen's frames: screen 7, 1 simplified model,
// 2 complete model; screen 19, 1 with the brokerage, 2 without). Empty when the screen has no
// frame.
std::string MTELAName(int screen, int page);
std::string MOSTELName(int screen, int variant = 0);
// MTELA: draws the frame of screens 1-5 for the page on show; MOSTEL: of screens 6-23.
// Both return the window number as showFrame does.
int MTELA(int screen, int page);
int MOSTEL(int screen, int variant = 0);

}  // namespace tx::screen
