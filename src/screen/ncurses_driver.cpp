// The real terminal: ncursesw output of changed cells, 16 colours, keys, mouse, paste and resize.
#include <ncursesw/curses.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <langinfo.h>
#include <map>
#include <string>
#include <vector>

#include "tx/screen/colors.h"
#include "tx/screen/picture.h"
#include "tx/screen/screen.h"


namespace tx::screen {

namespace {
// Attribute colour numbers (blue = 1, red = 4) to the terminal's (red = 1, blue = 4).
const short kCurses[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                          COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

volatile std::sig_atomic_t hangUpSignal = 0;
extern "C" void onHangUpSignal(int) { hangUpSignal = 1; }

// Whether the terminal ncurses set up can show the screen: it must place the cursor ("dumb" and
// printing terminals cannot).
bool placesCursor() {
  const char* cup = tigetstr(const_cast<char*>("cup"));
  return cup && cup != reinterpret_cast<const char*>(-1);
}

// The terminal is gone: a hang-up signal came, or its input reports hang-up, an error or its end.
bool terminalGone() {
  if (hangUpSignal) return true;
  pollfd p{STDIN_FILENO, POLLIN, 0};
  if (poll(&p, 1, 0) < 0) return errno != EINTR;
  return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

class NcursesDriver : public Driver {
 public:
  bool start() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
      std::fprintf(stderr, "tx2022: é preciso um terminal para mostrar a tela.\n");
      return false;
    }
    std::setlocale(LC_ALL, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ && !placesCursor()) {
      endwin();
      delscreen(screen_);
      screen_ = nullptr;
    }
    if (!screen_) {
      std::fprintf(stderr, "tx2022: o terminal \"%s\" não é conhecido.\n", getenv("TERM") ? getenv("TERM") : "");
      return false;
    }
    // A hang-up ends the program through the reads below; where the signal is ignored (nohup),
    // the dead terminal's input says the same.
    struct sigaction old {};
    sigaction(SIGHUP, nullptr, &old);
    if (old.sa_handler != SIG_IGN) {
      struct sigaction sa {};
      sa.sa_handler = onHangUpSignal;
      sigemptyset(&sa.sa_mask);
      sigaction(SIGHUP, &sa, nullptr);
    }
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    // Escape sequences are taken only from bytes already there: a lone Esc is Esc at once, and
    // Alt+letter is Esc and the letter sent together.
    set_escdelay(0);
    use_extended_names(TRUE);
    mousemask(BUTTON1_PRESSED | BUTTON1_CLICKED, nullptr);
    mouseinterval(0);
    if (has_colors()) {
      start_color();
      colors16_ = COLORS >= 16 && COLOR_PAIRS >= 256;
      if (can_change_color() && COLORS >= 16) {
        int n = 0;
        const PaletteEntry* p = palette(&n);
        for (int i = 0; i < n; ++i) {
          short c = short(kCurses[p[i].colour & 7] + (p[i].colour >= 8 ? 8 : 0));
          init_color(c, short(p[i].r * 1000 / 255), short(p[i].g * 1000 / 255), short(p[i].b * 1000 / 255));
        }
      }
    }
    mapExtendedKeys();
    std::fputs("\x1b[?2004h", stdout);  // bracketed paste: pasted text arrives as one event
    std::fflush(stdout);
    return true;
  }

  ~NcursesDriver() override {
    if (!screen_) return;
    std::fputs("\x1b[?2004l", stdout);
    std::fflush(stdout);
    endwin();
    delscreen(screen_);
  }

  void present(const Surface& s, const Cursor& c) override {
    int rows, cols;
    getmaxyx(stdscr, rows, cols);
    if (rows != rows_ || cols != cols_) {
      rows_ = rows;
      cols_ = cols;
      valid_ = false;
    }
    if (rows < kRows || cols < kCols) {
      showTooSmall(rows, cols);
      return;
    }
    if (tooSmall_ || !valid_) {
      erase();
      clearok(curscr, TRUE);
      tooSmall_ = false;
      valid_ = false;
    }
    // Where the picture goes: centred, with the bars that fit.
    showMenu_ = rows >= kRows + 1;
    showStatus_ = rows >= kTermRows;
    int used = kRows + (showMenu_ ? 1 : 0) + (showStatus_ ? 1 : 0);
    top_ = (rows - used) / 2;
    left_ = (cols - kCols) / 2;
    gridTop_ = top_ + (showMenu_ ? 1 : 0);
    barOverGrid_ = !showMenu_ && s.menuOpen();
    std::vector<Cell> frame(size_t(used) * kCols);
    for (int r = 0; r < used; ++r)
      for (int col = 0; col < kCols; ++col) frame[size_t(r) * kCols + col] = s.at(surfaceRow(r), col);
    for (int r = 0; r < used; ++r)
      for (int col = 0; col < kCols; ++col) {
        const Cell& cell = frame[size_t(r) * kCols + col];
        if (valid_ && last_[size_t(r) * kCols + col] == cell) continue;
        drawCell(top_ + r, left_ + col, cell);
      }
    last_ = std::move(frame);
    valid_ = true;
    if (c.visible && !(barOverGrid_ && c.row == 0)) {
      curs_set(1);
      move(gridTop_ + c.row, left_ + c.col);
    } else {
      curs_set(0);
    }
    refresh();
  }

  std::optional<Event> read(int timeoutMs) override {
    for (;;) {
      wtimeout(stdscr, timeoutMs);
      wint_t ch;
      int rc = wget_wch(stdscr, &ch);
      if (rc == ERR) {
        if (terminalGone()) {
          // A look in the middle of work (a lock wait asking whether Esc was pressed) gets Esc,
          // so the work stops cleanly; the next wait for a key ends the program.
          if (timeoutMs == 0) return Event(key::Esc);
          hangUp();
        }
        return std::nullopt;
      }
      std::optional<Event> e = rc == KEY_CODE_YES ? functionKey(int(ch)) : charKey(ch);
      if (tooSmall_ && e && (e->key == key::Esc || e->key == key::CtrlC || e->key == key::altLetter(U't')))
        leave();
      if (tooSmall_ && (!e || e->key != key::Resize)) {
        if (timeoutMs >= 0) return std::nullopt;
        continue;  // waiting for a resize
      }
      if (e) return e;
      if (timeoutMs == 0) return std::nullopt;
    }
  }

  void flushInput() override { flushinp(); }
  void bell() override { beep(); }
  void setSystemClipboard(std::string_view utf8) override {
    std::string seq = osc52(utf8);
    std::fputs(seq.c_str(), stdout);
    std::fflush(stdout);
  }
  void invalidate() override {
    valid_ = false;
    clearok(curscr, TRUE);
  }
  void sleep(int ms) override { napms(ms); }

 private:
  // The surface row shown on row r of the picture on the terminal.
  int surfaceRow(int r) const {
    if (showMenu_) return r - 1;  // menu bar, grid, and the status bar when it fits
    if (barOverGrid_ && r == 0) return kMenuRow;
    return r;
  }

  // The window is smaller than the grid: ask the terminal to grow (the xterm window-size request,
  // once) and say what is needed; keys then only wait for a resize or leave.
  void showTooSmall(int rows, int cols) {
    if (!askedResize_) {
      askedResize_ = true;
      std::fprintf(stdout, "\x1b[8;%d;%dt", std::max(rows, kTermRows), std::max(cols, kCols));
      std::fflush(stdout);
    }
    if (tooSmall_ && valid_) return;
    erase();
    const std::string lines[] = {
        "A janela do terminal precisa ter pelo menos " + std::to_string(kRows) + " linhas e " + std::to_string(kCols) +
            " colunas",
        "(agora tem " + std::to_string(rows) + " x " + std::to_string(cols) + ").",
        "Aumente a janela para continuar.",
        "Alt+T, Esc ou Ctrl+C: sai do programa."};
    int y = 0;
    for (const std::string& l : lines) mvaddnstr(y++, 0, l.c_str(), -1);
    curs_set(0);
    refresh();
    tooSmall_ = true;
    valid_ = true;
  }

  // The terminal is gone: the program keeps what it can and ends with the hang-up status. Nothing
  // more is written to the terminal.
  [[noreturn]] void hangUp() {
    abandonProgram(Abandon::HangUp);
    _exit(kHangUpStatus);
  }

  // The operator leaves from the "too small" message.
  [[noreturn]] void leave() {
    abandonProgram(Abandon::Leave);
    std::fputs("\x1b[?2004l", stdout);
    std::fflush(stdout);
    endwin();
    std::fflush(stdout);
    _exit(0);
  }

  void drawCell(int y, int x, const Cell& cell) {
    int fg = cell.attr & 15, bg = cell.attr >> 4;
    attr_t a = A_NORMAL;
    short pair = 0;
    if (has_colors()) {
      short cf, cb;
      if (colors16_) {
        cf = short(kCurses[fg & 7] + (fg >= 8 ? 8 : 0));
        cb = short(kCurses[bg & 7] + (bg >= 8 ? 8 : 0));
      } else {
        cf = kCurses[fg & 7];
        cb = kCurses[bg & 7];
        if (fg >= 8) a |= A_BOLD;
      }
      int k = cf * 16 + cb;
      auto it = pairs_.find(k);
      if (it != pairs_.end()) pair = it->second;
      else if (nextPair_ < COLOR_PAIRS) {
        init_pair(nextPair_, cf, cb);
        pair = nextPair_++;
        pairs_[k] = pair;
      }
    } else if (bg > (fg & 7)) {
      a |= A_REVERSE;
    }
    wchar_t w[2] = {wchar_t(cell.ch < 32 ? U' ' : cell.ch), 0};
    cchar_t cc;
    setcchar(&cc, w, a, pair, nullptr);
    mvadd_wch(y, x, &cc);
  }

  void mapExtendedKeys() {
    struct Base { const char* name; int k; } bases[] = {
        {"kUP", key::Up}, {"kDN", key::Down}, {"kLFT", key::Left}, {"kRIT", key::Right}, {"kHOM", key::Home},
        {"kEND", key::End}, {"kPRV", key::PgUp}, {"kNXT", key::PgDn}, {"kDC", key::Del}, {"kIC", key::Ins}};
    struct Mod { const char* suffix; int bits; } mods[] = {
        {"2", key::Shift}, {"3", key::Alt}, {"4", key::Alt | key::Shift}, {"5", key::Ctrl}, {"6", key::Ctrl | key::Shift},
        {"7", key::Ctrl | key::Alt}};
    for (auto& b : bases)
      for (auto& m : mods) {
        std::string cap = std::string(b.name) + m.suffix;
        char* s = tigetstr(cap.c_str());
        if (!s || s == reinterpret_cast<char*>(-1)) continue;
        int code = key_defined(s);
        if (code > 0) ext_[code] = b.k | m.bits;
      }
  }

  std::optional<Event> functionKey(int c) {
    if (c >= KEY_F(1) && c <= KEY_F(12)) return Event(key::F(c - KEY_F(0)));
    if (c >= KEY_F(13) && c <= KEY_F(24)) return Event(key::Shift | key::F(c - KEY_F(12)));
    // Ctrl+F1 ... Ctrl+F12 stand for Alt+F1 ... Alt+F12, which desktops often keep for themselves.
    if (c >= KEY_F(25) && c <= KEY_F(36)) return Event(key::Alt | key::F(c - KEY_F(24)));
    if (c >= KEY_F(49) && c <= KEY_F(60)) return Event(key::Alt | key::F(c - KEY_F(48)));
    switch (c) {
      case KEY_UP: return Event(key::Up);
      case KEY_DOWN: return Event(key::Down);
      case KEY_LEFT: return Event(key::Left);
      case KEY_RIGHT: return Event(key::Right);
      case KEY_HOME: return Event(key::Home);
      case KEY_END: return Event(key::End);
      case KEY_PPAGE: return Event(key::PgUp);
      case KEY_NPAGE: return Event(key::PgDn);
      case KEY_IC: return Event(key::Ins);
      case KEY_DC: return Event(key::Del);
      case KEY_BTAB: return Event(key::BackTab);
      case KEY_BACKSPACE: return Event(key::Backspace);
      case KEY_ENTER: return Event(key::Enter);
      case KEY_SLEFT: return Event(key::Shift | key::Left);
      case KEY_SRIGHT: return Event(key::Shift | key::Right);
      case KEY_RESIZE: valid_ = false; return Event(key::Resize);
      case KEY_MOUSE: {
        MEVENT m;
        if (getmouse(&m) != OK) return std::nullopt;
        if (!(m.bstate & (BUTTON1_PRESSED | BUTTON1_CLICKED))) return std::nullopt;
        int row = m.y - gridTop_;
        if (showMenu_ && m.y == top_) row = kMenuRow;
        else if (barOverGrid_ && m.y == top_) row = kMenuRow;
        if (m.x < left_ || m.x >= left_ + kCols || row < kMenuRow || row > kStatusRow) return std::nullopt;
        return Event::click(row, m.x - left_);
      }
      default: break;
    }
    if (auto it = ext_.find(c); it != ext_.end()) return Event(it->second);
    return std::nullopt;
  }

  std::optional<Event> charKey(wint_t ch) {
    switch (ch) {
      case 27: return escape();
      case 13: return Event(key::Enter);
      case 10: return Event(key::Ctrl | key::Enter);  // Ctrl+J: terminals send Ctrl+Enter as plain Enter
      case 127: case 8: return Event(key::Backspace);
      default: break;
    }
    return Event(int(ch));
  }

  static int modifierBits(int m) {
    int bits = 0;
    m -= 1;
    if (m & 1) bits |= key::Shift;
    if (m & 2) bits |= key::Alt;
    if (m & 4) bits |= key::Ctrl;
    return bits;
  }

  // After Esc: an Alt key, a sequence ncurses did not know, a paste, or Esc itself.
  std::optional<Event> escape() {
    wtimeout(stdscr, 0);  // only what came with the Esc
    wint_t ch;
    int rc = wget_wch(stdscr, &ch);
    if (rc == ERR) return Event(key::Esc);
    if (rc == KEY_CODE_YES) {
      auto e = functionKey(int(ch));
      if (e && e->key != key::Mouse && e->key != key::Resize) e->key |= key::Alt;
      return e;
    }
    if (ch == '[' || ch == 'O') return sequence(char(ch));
    if (ch == 27) {  // two Escapes are two
      unget_wch(27);
      return Event(key::Esc);
    }
    if (ch == 13) return Event(key::Alt | key::Enter);
    if (ch >= 'A' && ch <= 'Z') return Event(key::altLetter(char32_t(ch)));
    if (ch >= 32 && ch != 127) return Event(key::altLetter(char32_t(ch)));
    return Event(key::Alt | int(ch));
  }

  std::optional<Event> sequence(char intro) {
    std::string params;
    wint_t ch = 0;
    for (int i = 0; i < 16; ++i) {
      wtimeout(stdscr, 30);
      if (wget_wch(stdscr, &ch) == ERR) return std::nullopt;
      if (ch >= 0x40 && ch <= 0x7E) break;
      params += char(ch);
    }
    char fin = char(ch);
    if (intro == '[' && fin == '~' && params == "200") return readPaste();
    int p1 = 1, p2 = 1;
    std::sscanf(params.c_str(), "%d;%d", &p1, &p2);
    int mods = modifierBits(p2);
    if (intro == 'O') mods = 0;
    switch (fin) {
      case 'A': return Event(key::Up | mods);
      case 'B': return Event(key::Down | mods);
      case 'C': return Event(key::Right | mods);
      case 'D': return Event(key::Left | mods);
      case 'H': return Event(key::Home | mods);
      case 'F': return Event(key::End | mods);
      case 'Z': return Event(key::BackTab);
      case 'P': case 'Q': case 'R': case 'S': {
        int k = key::F(fin - 'P' + 1);
        return Event((mods & key::Ctrl) ? (key::Alt | k) : (k | mods));
      }
      case 'u':  // CSI code;mods u
        if (p1 == 13) return Event(key::Enter | modifierBits(p2));
        return std::nullopt;
      case '~': {
        if (p1 == 27) {  // CSI 27;mods;code ~
          int code = 0;
          std::sscanf(params.c_str(), "%*d;%d;%d", &p2, &code);
          if (code == 13) return Event(key::Enter | modifierBits(p2));
          return std::nullopt;
        }
        static const std::map<int, int> tilde = {{1, key::Home}, {2, key::Ins}, {3, key::Del}, {4, key::End},
                                                 {5, key::PgUp}, {6, key::PgDn}, {7, key::Home}, {8, key::End},
                                                 {11, key::F(1)}, {12, key::F(2)}, {13, key::F(3)}, {14, key::F(4)},
                                                 {15, key::F(5)}, {17, key::F(6)}, {18, key::F(7)}, {19, key::F(8)},
                                                 {20, key::F(9)}, {21, key::F(10)}, {23, key::F(11)}, {24, key::F(12)}};
        auto it = tilde.find(p1);
        if (it == tilde.end()) return std::nullopt;
        int k = it->second;
        bool fkey = k >= key::F1 && k < key::F1 + 12;
        return Event(fkey && (mods & key::Ctrl) ? (key::Alt | k) : (k | mods));
      }
      default: return std::nullopt;
    }
  }

  std::optional<Event> readPaste() {
    std::string text;
    std::u32string tail;
    for (;;) {
      wtimeout(stdscr, 200);
      wint_t ch;
      int rc = wget_wch(stdscr, &ch);
      if (rc == ERR) break;
      if (rc == KEY_CODE_YES) continue;
      tail += char32_t(ch);
      if (tail.size() >= 6 && tail.substr(tail.size() - 6) == U"\x1b[201~") {
        tail.resize(tail.size() - 6);
        break;
      }
    }
    for (char32_t c : tail) text += c == U'\r' ? std::string("\n") : toUtf8(c);
    return Event::paste(text);
  }

  SCREEN* screen_ = nullptr;
  std::vector<Cell> last_;  // the picture as the terminal shows it
  bool valid_ = false, tooSmall_ = false, colors16_ = false, askedResize_ = false;
  int rows_ = 0, cols_ = 0;         // the window's size at the last picture
  int top_ = 0, left_ = 0;          // where the picture starts (centred)
  int gridTop_ = 1;                 // the terminal row of the grid's first row
  bool showMenu_ = true, showStatus_ = true, barOverGrid_ = false;
  std::map<int, short> pairs_;
  short nextPair_ = 1;
  std::map<int, int> ext_;
};
}  // namespace

std::unique_ptr<Driver> makeTerminalDriver() {
  auto d = std::make_unique<NcursesDriver>();
  if (!d->start()) return nullptr;
  return d;
}

}  // namespace tx::screen
