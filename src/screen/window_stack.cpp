// Numbered text windows: define, open (saving what they cover), write, recolour, move, close.
#include "state.h"
#include "tx/store/catalogue.h"

namespace tx::screen {

namespace {
State& st() { return display().state(); }
Surface& surf() { return display().surface(); }

WindowRec* find(int n) {
  auto& w = st().windows;
  auto it = w.find(n);
  return it == w.end() ? nullptr : &it->second;
}

WindowRec make(int n, int a1, int a2, int a3, int top, int left, int bottom, int right, int type) {
  WindowRec r;
  r.number = n;
  r.attr1 = a1 & 0xFF; r.attr2 = a2 & 0xFF; r.attr3 = a3 & 0xFF;
  r.colour1 = ACHACOR(a1); r.colour2 = ACHACOR(a2); r.colour3 = ACHACOR(a3);
  r.top = top; r.left = left; r.bottom = bottom; r.right = right;
  r.type = type;
  return r;
}

// The cells a window covers when open: the frame one cell outside for type 1, the shadow
// (two rows below, two columns right) for type 7.
void coverage(const WindowRec& w, int& t, int& l, int& b, int& r) {
  t = w.top; l = w.left; b = w.bottom; r = w.right;
  if (w.type == 1) { --t; --l; }
  if (w.type == 7) { b += 2; r += 2; }
}

// Expands repeat codes (4, count byte, character); keeps the colour codes 1-3.
std::u32string expand(std::string_view text) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '\x04' && i + 2 < text.size() + 0 && i + 1 < text.size()) {
      int count = static_cast<unsigned char>(text[i + 1]);
      std::u32string rest = toU32(text.substr(i + 2, 4));
      if (rest.empty()) break;
      char32_t c = rest[0];
      out.append(size_t(count), c);
      i += 2 + toUtf8(c).size();
      continue;
    }
    size_t j = i + 1;
    while (j < text.size() && (static_cast<unsigned char>(text[j]) & 0xC0) == 0x80) ++j;
    std::u32string one = toU32(text.substr(i, j - i));
    out += one;
    i = j;
  }
  return out;
}

void touchColours() {
  auto& c = st().colors;
  c.COR_1_CLI = "GR+/B";
  c.COR_2_CLI = "W+/B";
  c.COR_INI = "W+/B";
}
}  // namespace

State::State() {
  for (int n = 1; n <= 10; ++n) windows[n] = make(n, 48, 112, 7, 1, 1, 25, 80, 0);
  windows[0] = make(0, colors.COR_TEL1, colors.COR_TEL2, colors.COR_TEL2, 24, 0, 24, kCols - 1, 0);
  main.open_ = true;
  main.title = "TX20" + storeContext().CANOATUAL + " - Kova Informatica";
  dialogs.push_back(&main);
}

void DEFINEJAN(int n, int a1, int a2, int a3, int top, int left, int bottom, int right, int type) {
  st().windows[n] = make(n, a1, a2, a3, top, left, bottom, right, type);
}

void REDEFJAN(int n, int a1, int a2, int a3, int top, int left, int bottom, int right, int type) {
  DEFINEJAN(n, a1, a2, a3, top, left, bottom, right, type);
}

void REDFATR(int n, int which, int attr) {
  WindowRec* w = find(n == 0 ? 10 : n);
  if (!w) return;
  attr &= 0xFF;
  if (which == 1) { w->attr1 = attr; w->colour1 = ACHACOR(attr); }
  if (which == 2) { w->attr2 = attr; w->colour2 = ACHACOR(attr); }
  if (which == 3) { w->attr3 = attr; w->colour3 = ACHACOR(attr); }
}

const WindowRec* window(int n) { return find(n); }
bool isOpen(int n) { return st().saved.count(n) > 0; }

void ABREJAN(int n) {
  WindowRec* w = find(n);
  if (!w) return;
  auto& saved = st().saved;
  if (auto it = saved.find(n); it != saved.end()) {
    surf().restore(it->second.top, it->second.left, it->second.bottom, it->second.right, it->second.cells);
    saved.erase(it);
  }
  SavedRegion reg;
  coverage(*w, reg.top, reg.left, reg.bottom, reg.right);
  reg.cells = surf().save(reg.top, reg.left, reg.bottom, reg.right);
  saved[n] = std::move(reg);
  if (w->type == 1) drawFrame(surf(), w->top - 1, w->left - 1, w->bottom - 1, w->right - 1, uint8_t(w->attr2));
  if (w->type == 2) drawFrame(surf(), w->top, w->left, w->bottom, w->right, uint8_t(w->attr2));
}

void FECHAJAN(int n) {
  auto& saved = st().saved;
  auto it = saved.find(n);
  if (it == saved.end()) return;
  surf().restore(it->second.top, it->second.left, it->second.bottom, it->second.right, it->second.cells);
  saved.erase(it);
}

void ESCRJAN(int n, std::string_view text) {
  WindowRec* w = find(n);
  touchColours();
  if (!w) return;
  std::u32string all = expand(text);
  std::u32string plain;
  for (char32_t c : all)
    if (c > 3) plain += c;
  w->text = toUtf8(plain);
  Surface& s = surf();
  int attr = w->attr1;
  if (n == 0) {
    int col = 0;
    for (char32_t c : all) {
      if (c == 1) attr = w->attr1;
      else if (c == 2) attr = w->attr2;
      else if (c == 3) attr = w->attr3;
      else s.put(24, col++, c, uint8_t(attr));
    }
    return;
  }
  int limit = w->type == 0 ? w->right : w->right - 2;
  int row = w->top, col = w->left;
  for (char32_t c : all) {
    if (c == 1) { attr = w->attr1; continue; }
    if (c == 2) { attr = w->attr2; continue; }
    if (c == 3) { attr = w->attr3; continue; }
    if (col > limit) {
      ++row;
      col = w->left;
      if (w->type == 7) {
        s.put(row, w->right - 1, U'░', uint8_t(w->attr3));
        s.put(row, w->right, U'░', uint8_t(w->attr3));
      }
    }
    s.put(row, col++, c, uint8_t(attr));
  }
  if (w->type == 7) {
    s.put(row, w->right - 1, U'░', uint8_t(w->attr3));
    s.put(row, w->right, U'░', uint8_t(w->attr3));
    int width = w->right - w->left + 2;
    for (int k = 0; k < width; ++k) s.put(row + 1, w->left + 1 + k, U'░', uint8_t(w->attr3));
  }
}

void ESCRLCOL(int n, int row, int col, std::string_view text) {
  touchColours();
  WindowRec* w = find(n);
  if (!w) return;
  std::u32string t = expand(text);
  int r = n == 0 ? 24 : w->top + row - 1;
  int c = n == 0 ? col : w->left + col - 1;
  for (char32_t ch : t)
    if (ch > 3) surf().putChar(r, c++, ch);
}

void ESCRATR(int n, int row, int col, int attr, int length) {
  WindowRec* w = find(n);
  if (!w || length <= 0) return;
  int width = w->type == 0 ? w->right - w->left + 1 : w->right - w->left - 1;
  if (length == 1) width = w->right - w->left + 1;
  std::u32string text = toU32(w->text);
  long start = long(width) * (row - 1) + col - 1;
  int r = w->top + row - 1, c = w->left + col - 1;
  for (int k = 0; k < length; ++k) {
    long i = start + k;
    if (i >= 0 && size_t(i) < text.size()) surf().put(r, c + k, text[size_t(i)], uint8_t(attr));
    else surf().putAttr(r, c + k, uint8_t(attr));
  }
}

namespace {
void move(int n, int dr, int dc) {
  WindowRec* w = find(n);
  if (!w) return;
  if (w->top + dr < 0 || w->bottom + dr > kRows - 1 || w->left + dc < 0 || w->right + dc > kCols - 1) return;
  bool open = isOpen(n);
  FECHAJAN(n);
  w->top += dr; w->bottom += dr; w->left += dc; w->right += dc;
  if (open) ABREJAN(n);
  std::string text = w->text;
  ESCRJAN(n, text);
}
}  // namespace

void MOVEVER(int n, int direction) { direction == 129 ? move(n, -1, 0) : move(n, 1, 0); }
void MOVEHOR(int n, int direction) { direction == 129 ? move(n, 0, -1) : move(n, 0, 1); }

std::string REP(int n) {
  std::string s = "\x04";
  s += char(static_cast<unsigned char>(n));
  return s;
}

LayoutPositions& positions() { return st().positions; }
ScreenVars& vars() { return st().vars; }

void AVISO(std::string_view text, int row, int col, std::string_view colour) {
  uint8_t a = attrOf(colour.empty() ? std::string_view(st().colors.COR_CLI_HE) : colour);
  surf().write(row, col, text, a);
}

void ENCHETELA(char32_t ch, int attr) { surf().fill(0, 0, kRows - 1, kCols - 1, ch, uint8_t(attr)); }

void BEEP_ERRO(int count) {
  for (int i = 0; i < count; ++i) display().bell();
}

}  // namespace tx::screen
