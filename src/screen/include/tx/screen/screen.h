// The character screen: cells, keys, the terminal driver interface and the one screen the program draws on.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tx::screen {

// The grid the program draws: 25 rows x 80 columns. A terminal of 27 rows or more shows one row
// above it (the menu bar) and one below it (the status bar); with 25 or 26 rows the status bar is
// left out and, with 25, the menu bar covers the grid's first row only while it is open.
constexpr int kRows = 25;
constexpr int kCols = 80;
constexpr int kTermRows = kRows + 2;
constexpr int kMenuRow = -1;          // grid row of the menu bar
constexpr int kStatusRow = kRows;     // grid row of the status bar

// One character cell: a character and an attribute byte (background in the high nibble,
// foreground in the low nibble, colours 0-15, never blinking).
struct Cell {
  char32_t ch = U' ';
  uint8_t attr = 7;
  bool operator==(const Cell&) const = default;
};

// The whole terminal picture: menu bar row, the 25 grid rows, status bar row.
class Surface {
 public:
  Surface();
  // Grid coordinates: row -1 is the menu bar, 0-24 the grid, 25 the status bar. Anything
  // outside is ignored (drawing is clipped, never out of bounds); the two bar rows take
  // writes only while a Bars guard is alive, so windows never spill onto them.
  void put(int row, int col, char32_t ch, uint8_t attr);
  void putChar(int row, int col, char32_t ch);  // keeps the cell's colour
  void putAttr(int row, int col, uint8_t attr);  // keeps the cell's character
  Cell at(int row, int col) const;             // blank cell outside
  // Writes UTF-8 text from (row, col) on one row; returns the column after the text.
  int write(int row, int col, std::string_view utf8, uint8_t attr);
  void fill(int top, int left, int bottom, int right, char32_t ch, uint8_t attr);
  // The row as UTF-8 text (80 characters).
  std::string rowText(int row) const;
  // Copies a rectangle out and back (saved screens of the windows).
  std::vector<Cell> save(int top, int left, int bottom, int right) const;
  void restore(int top, int left, int bottom, int right, const std::vector<Cell>& cells);
  bool operator==(const Surface& o) const { return cells_ == o.cells_; }
  // Whether a menu of the bar is open (a short terminal then shows the bar over the first row).
  bool menuOpen() const { return menuOpen_; }
  void setMenuOpen(bool open) { menuOpen_ = open; }

  // Opens the menu bar and status bar rows to writes for its lifetime.
  class Bars {
   public:
    explicit Bars(Surface& s) : s_(s), was_(s.bars_) { s.bars_ = true; }
    ~Bars() { s_.bars_ = was_; }
    Bars(const Bars&) = delete;
    Bars& operator=(const Bars&) = delete;

   private:
    Surface& s_;
    bool was_;
  };

 private:
  bool inside(int row, int col) const;
  std::vector<Cell> cells_;  // kTermRows x kCols
  bool bars_ = false;
  bool menuOpen_ = false;
};

// Key codes: printable keys are their Unicode character; Ctrl+letter is the control code
// (Ctrl+A = 1 ... Ctrl+Z = 26, so Ctrl+M is Enter and Ctrl+I is Tab); special keys below;
// Alt, Ctrl and Shift add their bits to special keys and Alt to letters (lower case) and digits.
namespace key {
constexpr int Backspace = 8, Tab = 9, Enter = 13, Esc = 27;
constexpr int CtrlA = 1, CtrlC = 3, CtrlD = 4, CtrlE = 5, CtrlJ = 10, CtrlS = 19, CtrlT = 20,
              CtrlV = 22, CtrlW = 23, CtrlX = 24, CtrlY = 25;
constexpr int Special = 0x110000;
constexpr int Up = Special + 1, Down = Special + 2, Left = Special + 3, Right = Special + 4,
              Home = Special + 5, End = Special + 6, PgUp = Special + 7, PgDn = Special + 8,
              Ins = Special + 9, Del = Special + 10, BackTab = Special + 11;
constexpr int F1 = Special + 0x20;  // F1 ... F12 are consecutive
constexpr int Mouse = Special + 0x40;   // a left click: Event::row / Event::col
constexpr int Paste = Special + 0x41;   // text pasted by the terminal: Event::text
constexpr int Resize = Special + 0x42;
constexpr int Tick = Special + 0x43;    // a second passed without a key (timers)
constexpr int Action = Special + 0x44;  // inkey(true): a hot key or menu action has run
constexpr int Alt = 0x1000000, Ctrl = 0x2000000, Shift = 0x4000000;
constexpr int F(int n) { return F1 + n - 1; }
constexpr int alt(int k) { return Alt | k; }
constexpr int ctrl(int k) { return Ctrl | k; }
// Alt+letter in its one canonical form (lower case letter).
int altLetter(char32_t c);
// The upper-case letter of an Alt+letter key, or 0.
char32_t letterOfAlt(int k);
// A readable name ("Alt+F1", "Ctrl+Enter", "a") for diagnostics and scripts.
std::string name(int k);
}  // namespace key

struct Event {
  int key = 0;
  int row = -1, col = -1;  // Mouse: grid row (-1 menu bar, 25 status bar) and column
  std::string text;        // Paste: the text
  Event() = default;
  Event(int k) : key(k) {}  // NOLINT: a plain key converts
  static Event click(int row, int col) { Event e(key::Mouse); e.row = row; e.col = col; return e; }
  static Event paste(std::string t) { Event e(key::Paste); e.text = std::move(t); return e; }
};

struct Cursor {
  int row = 0, col = 0;  // grid coordinates
  bool visible = false;
};

// What shows the screen and delivers keys: the real terminal (ncurses) or the headless backend.
class Driver {
 public:
  virtual ~Driver() = default;
  // Shows the picture; only cells that changed since the last call need drawing.
  virtual void present(const Surface& s, const Cursor& c) = 0;
  // Waits up to timeoutMs (-1 for ever, 0 only looks) for an event.
  virtual std::optional<Event> read(int timeoutMs) = 0;
  // Discards type-ahead.
  virtual void flushInput() = 0;
  virtual void bell() = 0;
  // Places text on the terminal's system clipboard where it can (OSC 52).
  virtual void setSystemClipboard(std::string_view utf8) = 0;
  // Redraws every cell at the next present (screen repaired, font refitted).
  virtual void invalidate() {}
  // Sleeps, keeping the terminal alive.
  virtual void sleep(int ms) = 0;
};

// The scripted key source ran out while the program waited for a key.
struct ScriptEnded : std::runtime_error {
  ScriptEnded() : std::runtime_error("roteiro de teclas terminou") {}
};

// The headless backend: the same picture kept in memory, and a scripted key source that the
// program asks each time it waits for a key. Type-ahead (keys queued with typeAhead()) is
// what a flush discards; the script is only consulted by a wait, so a flush never eats it.
class HeadlessDriver : public Driver {
 public:
  void present(const Surface& s, const Cursor& c) override;
  std::optional<Event> read(int timeoutMs) override;
  void flushInput() override { typeAheadKeys.clear(); }
  void bell() override { ++bells; }
  void setSystemClipboard(std::string_view utf8) override { systemClipboard = utf8; }
  void sleep(int ms) override { sleptMs += ms; }

  // Adds keys to the script.
  HeadlessDriver& keys(std::initializer_list<Event> ev);
  HeadlessDriver& type(std::string_view utf8);  // one key per character

  std::deque<Event> script;                 // handed out one per wait
  std::deque<Event> typeAheadKeys;          // seen by polls and waits; a flush drops them
  // Asked when the script is empty; returning nothing ends the script (ScriptEnded).
  std::function<std::optional<Event>(const Surface&, const Cursor&)> source;
  std::vector<Surface> shots;               // the picture at every wait for a key
  std::vector<Cursor> shotCursors;
  Surface shown;                            // the last picture presented
  Cursor cursor;
  int bells = 0;
  long sleptMs = 0;
  std::string systemClipboard;
};

// Makes the ncurses terminal driver (nullptr with a message on stderr when there is no terminal,
// or one that cannot place the cursor).
std::unique_ptr<Driver> makeTerminalDriver();

// Why the program must end at once, outside its normal exit.
enum class Abandon {
  HangUp,  // the terminal is gone (hang-up signal, end of input, input error)
  Leave,   // the operator left from the "window too small" message
};
// The exit status of a program ended by a hang-up (128 + SIGHUP, as the shells report it).
constexpr int kHangUpStatus = 129;
// What the program does before the terminal driver ends the process: keeps what can be kept and
// releases its tables and locks. It must not draw. Set once by the program.
void setAbandonHandler(std::function<void(Abandon)> handler);
// Runs the handler (once; later calls do nothing). The terminal driver calls it.
void abandonProgram(Abandon why);

struct State;  // the window stack, dialogs, colours and program-wide screen variables

// The screen the program draws on: the picture, the cursor and the driver.
class Screen {
 public:
  explicit Screen(Driver& d);
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  Surface& surface() { return surface_; }
  const Surface& surface() const { return surface_; }
  Driver& driver() { return *driver_; }
  Cursor& cursor() { return cursor_; }
  State& state() { return *state_; }

  // Shows the picture now.
  void present();
  // Waits for a key with no hot keys or menus (modal boxes). Ticks are not returned.
  Event rawKey();
  // Waits for a key; the menu bar (F10, Alt+hot letter), the active window's hot keys and the
  // one-second timers are served here and never returned. With reportActions, the wait returns
  // key::Action after running an action (main loops check their state after every key).
  Event inkey(bool reportActions = false);
  // Reads a key without waiting.
  std::optional<Event> poll();
  // Makes `e` the next key a wait returns, before anything typed (a list starts editing a cell
  // with the character that was typed on it).
  void pushKey(Event e) { pushed_.push_back(std::move(e)); }
  void flushTypeAhead() { driver_->flushInput(); }
  void bell() { driver_->bell(); }
  void sleep(int ms);

  // The program's own clipboard; setting it also offers the text to the terminal's clipboard.
  const std::string& clipboard() const { return clipboard_; }
  void setClipboard(std::string text);

  // Grid text helpers for tests and diagnostics.
  std::string rowText(int row) const { return surface_.rowText(row); }

 private:
  Driver* driver_;
  Surface surface_;
  Cursor cursor_;
  std::string clipboard_;
  std::deque<Event> pushed_;
  std::unique_ptr<State> state_;
};

// The screen in charge. Before one is installed a headless screen whose waits answer Esc is used.
Screen& display();
void setDisplay(Screen* s);

// Installs a screen and its operator channel for the lifetime of the object (program and tests):
//   auto driver = makeTerminalDriver();   // or a HeadlessDriver in tests
//   if (!driver) return 1;                // no terminal: the message is on stderr
//   ScreenSession session(*driver);       // display() and tx::op() now use this screen
class ScreenSession {
 public:
  explicit ScreenSession(Driver& d);
  ~ScreenSession();
  Screen& screen() { return *screen_; }

 private:
  std::unique_ptr<Screen> screen_;
  Screen* previous_;
  struct OperatorBox;
  std::unique_ptr<OperatorBox> operator_;
};

// Code point helpers for UTF-8 text on the grid.
std::u32string toU32(std::string_view utf8);
std::string toUtf8(std::u32string_view s);
std::string toUtf8(char32_t c);
// The text cut to `width` characters by dropping its middle ("/home/ana…/Clientes"); as it is
// when it fits.
std::string fitMiddle(std::string_view utf8, size_t width);

}  // namespace tx::screen
