// The terminal picture in memory: clipped cell writes, text rows and saved rectangles.
#include "tx/screen/screen.h"

namespace tx::screen {

bool Surface::inside(int row, int col) const {
  int first = bars_ ? kMenuRow : 0, last = bars_ ? kStatusRow : kRows - 1;
  return row >= first && row <= last && col >= 0 && col < kCols;
}

namespace {
size_t index(int row, int col) { return size_t(row + 1) * kCols + size_t(col); }
}  // namespace

std::u32string toU32(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    char32_t cp;
    int n;
    if (c < 0x80) { cp = c; n = 1; }
    else if ((c >> 5) == 6) { cp = c & 0x1F; n = 2; }
    else if ((c >> 4) == 14) { cp = c & 0x0F; n = 3; }
    else if ((c >> 3) == 30) { cp = c & 0x07; n = 4; }
    else { out.push_back(U'?'); ++i; continue; }
    if (i + n > s.size()) { out.push_back(U'?'); break; }
    bool ok = true;
    for (int k = 1; k < n; ++k) {
      unsigned char cc = s[i + k];
      if ((cc >> 6) != 2) { ok = false; break; }
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) { out.push_back(U'?'); ++i; continue; }
    out.push_back(cp);
    i += n;
  }
  return out;
}

std::string toUtf8(char32_t c) {
  std::string o;
  if (c < 0x80) o += char(c);
  else if (c < 0x800) { o += char(0xC0 | (c >> 6)); o += char(0x80 | (c & 0x3F)); }
  else if (c < 0x10000) { o += char(0xE0 | (c >> 12)); o += char(0x80 | ((c >> 6) & 0x3F)); o += char(0x80 | (c & 0x3F)); }
  else { o += char(0xF0 | (c >> 18)); o += char(0x80 | ((c >> 12) & 0x3F)); o += char(0x80 | ((c >> 6) & 0x3F)); o += char(0x80 | (c & 0x3F)); }
  return o;
}

std::string toUtf8(std::u32string_view s) {
  std::string o;
  for (char32_t c : s) o += toUtf8(c);
  return o;
}

std::string fitMiddle(std::string_view utf8, size_t width) {
  std::u32string u = toU32(utf8);
  if (u.size() <= width) return std::string(utf8);
  if (width == 0) return {};
  size_t keep = width - 1, head = (keep + 1) / 2, tail = keep - head;
  return toUtf8(u.substr(0, head) + U"…" + u.substr(u.size() - tail));
}

Surface::Surface() : cells_(size_t(kTermRows) * kCols) {}

void Surface::put(int row, int col, char32_t ch, uint8_t attr) {
  if (!inside(row, col)) return;
  if (ch < 32) ch = U' ';
  cells_[index(row, col)] = {ch, attr};
}

void Surface::putChar(int row, int col, char32_t ch) {
  if (!inside(row, col)) return;
  cells_[index(row, col)].ch = ch < 32 ? U' ' : ch;
}

void Surface::putAttr(int row, int col, uint8_t attr) {
  if (inside(row, col)) cells_[index(row, col)].attr = attr;
}

Cell Surface::at(int row, int col) const {
  bool any = row >= kMenuRow && row <= kStatusRow && col >= 0 && col < kCols;
  return any ? cells_[index(row, col)] : Cell{};
}

int Surface::write(int row, int col, std::string_view utf8, uint8_t attr) {
  for (char32_t c : toU32(utf8)) put(row, col++, c, attr);
  return col;
}

void Surface::fill(int top, int left, int bottom, int right, char32_t ch, uint8_t attr) {
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) put(r, c, ch, attr);
}

std::string Surface::rowText(int row) const {
  std::u32string s;
  for (int c = 0; c < kCols; ++c) s += at(row, c).ch;
  return toUtf8(s);
}

std::vector<Cell> Surface::save(int top, int left, int bottom, int right) const {
  std::vector<Cell> out;
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) out.push_back(at(r, c));
  return out;
}

void Surface::restore(int top, int left, int bottom, int right, const std::vector<Cell>& cells) {
  size_t i = 0;
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c, ++i)
      if (i < cells.size() && inside(r, c)) cells_[index(r, c)] = cells[i];
}

}  // namespace tx::screen
