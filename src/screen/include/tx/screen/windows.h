// Numbered text windows, messages, questions, alerts, the status bar and dialog windows.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tx/screen/screen.h"
#include "tx/store/record.h"
#include "tx/tax/exercise.h"

namespace tx::screen {

// ---- numbered text windows -------------------------------------------------------------
struct WindowRec {
  int number = 0;
  int attr1 = 48, attr2 = 112, attr3 = 7;
  std::string colour1, colour2, colour3;  // the colour strings of the attributes
  int top = 1, left = 1, bottom = 25, right = 80;
  int type = 0;  // 0 no frame, 1 frame one cell outside, 2 frame on the border, 7 shadow
  std::string text;  // last text written, without colour codes
};

void DEFINEJAN(int n, int a1, int a2, int a3, int top, int left, int bottom, int right, int type);
void REDEFJAN(int n, int a1, int a2, int a3, int top, int left, int bottom, int right, int type);
void REDFATR(int n, int which, int attr);
void ABREJAN(int n);
void FECHAJAN(int n);
void ESCRJAN(int n, std::string_view text);
void ESCRLCOL(int n, int row, int col, std::string_view text);
void ESCRATR(int n, int row, int col, int attr, int length);
void MOVEVER(int n, int direction);  // 129 up, other down
void MOVEHOR(int n, int direction);  // 129 left, other right
// The window record (nullptr when the number is not defined).
const WindowRec* window(int n);
// Whether the window has a saved screen (is open).
bool isOpen(int n);
// Text codes: REP(n) + c stands for c repeated n times; COR1/2/3 switch colours.
std::string REP(int n);
inline constexpr char COR1[] = "\x01", COR2[] = "\x02", COR3[] = "\x03";
// Position tables of the screen layouts (top row, left column by layout number).
struct LayoutPositions {
  int ALJ[24] = {}, ACJ[24] = {}, ALJA[24] = {}, ACJA[24] = {}, ALJB[21] = {}, ACJB[21] = {};
  int NT = 1, NTA = 1, NTB = 1;
};
LayoutPositions& positions();

// ---- program-wide screen variables ---------------------------------------------------
struct ScreenVars {
  int POSVER = 1, ULTPOS = 1, POSHOR = 1;
  std::string OPCOES;                 // hot letters of the vertical menu in use
  std::vector<std::string> MENSMENU;  // message of each item (1-based: MENSMENU[0] is item 1)
  int TAM_OLD = 0, NL_OLD = 0, CONT_OLD = 0;
  int ULTTECLA = 0;
  std::function<void()> calculator;   // Alt+A in menus (the desk calculator)
};
ScreenVars& vars();

// ---- messages ------------------------------------------------------------------------
struct MensArgs {
  int row = 20;
  std::string column;        // "" -> 70 - width, "E" -> 2, "C" -> centred, digits -> that column
  int lines = 1;
  std::string choices;       // kind 2
  Value* var = nullptr;      // kind 4
  int width = 0;             // kind 4, numbers: field width
  std::string picture;       // kind 4, default "@KS"
  std::function<bool(const Value&)> valid;  // kind 4
  bool* escaped = nullptr;   // kind 4: set to whether the operator left with Esc (the command is off)
  int window = 10;
  std::string title;
  int item = 0;              // kind 9
};
// MENS(type, text): tens = frame type of the message window, units = kind (0 status bar,
// 1 message and beep, 2 keyed choice, 3 message window left open, 4 one-field prompt,
// 5 message, 9 asset item). Returns the letter of kind 2, the value typed in kind 4.
std::string MENS(int type, std::string_view text, const MensArgs& a = {});
std::string MENS(int type, const std::vector<std::string>& lines, const MensArgs& a = {});
std::string dialogCaption();  // "TX2022 - Kova Informatica"

// ---- questions, notices and alerts ---------------------------------------------------
// Box types: 0 information, 1 plain, 2 yes/no, 3 yes/no/cancel, 8 error, 4-7 alert windows.
std::string AVISOSN(std::string_view text, int box, const std::vector<std::string>& buttons = {},
                    std::string_view title = "");
std::string AVISOSN(const std::vector<std::string>& lines, int box,
                    const std::vector<std::string>& buttons = {}, std::string_view title = "");
std::string OKEI(int box);
void AVISO(std::string_view text, int row = 24, int col = 0, std::string_view colour = "");
void BEEP_ERRO(int count = 1);
void ENCHETELA(char32_t ch, int attr);

// The alert window's geometry, worked out before drawing.
struct AlertLayout {
  int top = 0, left = 0, bottom = 0, right = 0;  // the window, grid cells
  std::vector<std::string> lines;                // all lines (the text box scrolls)
  int textRows = 0;                              // rows of the text box
  std::vector<std::string> captions;             // as shown
  struct Spot { int row, col; };
  std::vector<Spot> buttons;                     // where each caption starts
};
AlertLayout alertLayout(const std::vector<std::string>& lines, const std::vector<std::string>& buttons,
                        std::string_view title);
std::string buttonCaption(std::string_view caption);
// Alert window with buttons; returns the button number, 0 for Esc.
int MSGALERT(const std::vector<std::string>& lines, const std::vector<std::string>& buttons,
             std::string_view colour, std::string_view title, bool escAllowed = true);
int MSGALERT(std::string_view text, const std::vector<std::string>& buttons, std::string_view colour,
             std::string_view title, bool escAllowed = true);

// ---- vertical menu in a window --------------------------------------------------------
int ESC_OPCAO(int n, int lastItem, int column, int width, int rowOffset, int closeFlag,
              bool withMessages);

// ---- status bar -------------------------------------------------------------------------
struct LSBPart {
  std::string text;
  std::function<std::string()> action;  // when set, the text comes from it (redrawn each second)
  std::string tooltip;
  int width = 0;                        // 0: the text's length
};
class LStatusBar {
 public:
  std::vector<LSBPart> parts;
  void setText(int part, std::string_view text);  // 1-based; redraws at once
  void draw();
  void tick();  // redraws parts whose text comes from an action or changed
  bool hasTimer() const;

 private:
  std::vector<std::string> shown_;
};
LStatusBar& LSBDRAW(const std::vector<LSBPart>& parts);
LStatusBar* statusBar();  // of the current window

// ---- dialog windows --------------------------------------------------------------------
class LMenu;
class LDialog {
 public:
  int top = 0, left = 0, bottom = kRows - 1, right = kCols - 1;
  std::string title;
  std::string colour = "N/W";
  bool caption = true, sysMenu = false, minimise = true, maximise = false, closeBox = false;
  bool border = false, scrollBars = false;
  bool escEnds = true;
  int exitCode = 0;       // 0 waiting, 1 ended, 2 cancelled
  std::string endValue;
  int activeFields = 0;   // input fields reading now
  int timerSeconds = 0;
  // Runs every timerSeconds while the program waits for a key with this window active (or, for
  // the main window, under any other): what must happen at its time without a key.
  std::function<void()> timer;
  int timerTicks = 0;  // seconds counted towards the next run
  LMenu* menu = nullptr;
  std::unique_ptr<LStatusBar> status;

  virtual ~LDialog();
  bool isOpen() const { return open_; }
  // Binds a key to an action while this dialog is active, remembering the previous one.
  void setKey(int k, std::function<void()> action);
  bool runKey(int k);  // runs the bound action; false when none
  bool close();         // refused (diagnostic box "LWVW") when it cannot close
  void end(std::string value = "");
  void cancel();

 private:
  friend LDialog* LDLGSHOW(int, int, int, int, std::string_view);
  friend struct State;
  bool open_ = false;
  std::vector<Cell> saved_;
  int sTop = 0, sLeft = 0, sBottom = 0, sRight = 0;
  std::vector<std::pair<int, std::function<void()>>> keys_;
  std::string savedColour_;
  Cursor savedCursor_;
};
class LWindowMain : public LDialog {};

LDialog* LDLGSHOW(int top, int left, int bottom, int right, std::string_view title);
bool LDLGCLOSE();
void LDLGEND(std::string value = "");
// Waits on the active window until it is ended; returns its exit code (1 end, 2 cancel/Esc).
int LACTIVATE(bool escEnds = true);
LDialog* activeDialog();
LWindowMain& mainWindow();

// Fits the screen to the terminal again (the terminal's font is its own): every cell is drawn
// anew and the status bar and menu bar are rebuilt.
void LMAXSCREEN();

// Guidance notices of the return menu (sections 121 and 122) with this terminal's
// alternative keys added at the end.
std::vector<std::string> guidanceLines(int section);
void showGuidance(int section);

}  // namespace tx::screen
