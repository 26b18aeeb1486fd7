// Browse lists: drawing rows of a source in columns and the browse movement keys.
#include "tx/screen/browse.h"

#include <algorithm>

#include "state.h"
#include "tx/screen/picture.h"

namespace tx::screen {
namespace {

// Where a column rule meets the line under the headings.
char32_t crossingOf(char32_t headingRule) {
  if (headingRule == U'═') return U'╪';
  if (headingRule == U'─') return U'┼';
  return headingRule;
}

}  // namespace

// ---- rows in memory ------------------------------------------------------------------------

long VectorSource::skip(long n) {
  if (rows.empty()) return 0;
  long target = std::clamp(pos + n, 0L, long(rows.size()) - 1);
  long moved = target - pos;
  pos = target;
  return moved;
}

Value VectorSource::value(int column) const {
  if (rows.empty() || column < 0 || size_t(column) >= rows[size_t(pos)].size()) return std::string();
  return rows[size_t(pos)][size_t(column)];
}

bool VectorSource::seek(std::string_view prefix) {
  std::u32string p = toU32(prefix);
  for (auto& c : p)
    if (c >= U'a' && c <= U'z') c -= 32;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (size_t(keyColumn) >= rows[i].size()) continue;
    std::u32string k = toU32(TRANSFORM(rows[i][size_t(keyColumn)], ""));
    for (auto& c : k)
      if (c >= U'a' && c <= U'z') c -= 32;
    if (k.compare(0, p.size(), p) == 0) {
      pos = long(i);
      return true;
    }
  }
  return false;
}

bool VectorSource::append() {
  std::vector<Value> row;
  if (!rows.empty())
    for (const Value& v : rows.front()) {
      if (std::holds_alternative<std::string>(v)) row.emplace_back(std::string());
      else if (std::holds_alternative<Decimal>(v)) row.emplace_back(Decimal());
      else if (std::holds_alternative<Date>(v)) row.emplace_back(Date());
      else row.emplace_back(false);
    }
  rows.push_back(std::move(row));
  pos = long(rows.size()) - 1;
  return true;
}

// ---- the browse ----------------------------------------------------------------------------

Browse::Browse(RowSource& src, int top, int left, int bottom, int right)
    : src_(src), top_(top), left_(left), bottom_(bottom), right_(right) {}

int Browse::widthOf(int c) const {
  const BrowseColumn& col = columns[size_t(c)];
  if (col.width > 0) return col.width;
  int w = int(toU32(col.heading).size());
  Picture p = Picture::parse(col.picture);
  if (!p.tmpl.empty()) return std::max(w, int(p.tmpl.size()));
  if (!src_.empty()) w = std::max(w, int(toU32(TRANSFORM(src_.value(col.field), col.picture)).size()));
  return std::max(w, 1);
}

void Browse::fitColumns() {
  int n = int(columns.size());
  if (n == 0) return;
  col_ = std::clamp(col_, 0, n - 1);
  firstScroll_ = std::clamp(firstScroll_, std::min(frozen, n - 1), n - 1);
  if (col_ >= frozen && col_ < firstScroll_) firstScroll_ = col_;
  int room = right_ - left_ + 1;
  for (int c = 0; c < frozen && c < n; ++c) room -= widthOf(c) + 1;
  // Scroll right until the current column fits.
  for (;;) {
    int used = 0;
    int last = firstScroll_ - 1;
    for (int c = firstScroll_; c < n; ++c) {
      if (used + widthOf(c) > room && c > firstScroll_) break;
      used += widthOf(c) + 1;
      last = c;
    }
    if (col_ < frozen || col_ <= last || firstScroll_ >= col_) break;
    ++firstScroll_;
  }
}

void Browse::draw() {
  Surface& s = display().surface();
  ColorSettings& cs = colors();
  uint8_t attr = colour >= 0 ? uint8_t(colour) : uint8_t(cs.COR_TEL1);
  uint8_t sel = selColour >= 0 ? uint8_t(selColour) : uint8_t(cs.COR_ESCOL);
  fitColumns();
  s.fill(top_, left_, bottom_, right_, U' ', attr);
  // Which columns show, and where.
  visible_.clear();
  int x = left_;
  int n = int(columns.size());
  for (int c = 0; c < n && c < frozen; ++c) { visible_.push_back({c, x}); x += widthOf(c) + 1; }
  for (int c = std::max(firstScroll_, frozen); c < n; ++c) {
    if (x + widthOf(c) - 1 > right_ && c > std::max(firstScroll_, frozen)) break;
    visible_.push_back({c, x});
    x += widthOf(c) + 1;
  }
  for (auto [c, cx] : visible_) {
    std::u32string h = toU32(columns[size_t(c)].heading);
    for (int k = 0; k < widthOf(c) && cx + k <= right_; ++k) s.put(top_, cx + k, k < int(h.size()) ? h[size_t(k)] : U' ', attr);
  }
  for (int cx = left_; cx <= right_; ++cx) s.put(top_ + 1, cx, headingRule, attr);
  // The column rules run down the gaps between the columns shown, across the heading line.
  if (columnRule)
    for (size_t i = 0; i + 1 < visible_.size(); ++i) {
      int gx = visible_[i].second + widthOf(visible_[i].first);
      if (gx > right_) break;
      for (int y = top_; y <= bottom_; ++y) s.put(y, gx, y == top_ + 1 ? crossingOf(headingRule) : columnRule, attr);
    }
  shownRows_ = 0;
  if (src_.empty()) return;
  long back = src_.skip(-row_);
  row_ = int(-back);
  int r = 0;
  for (;; ++r) {
    for (auto [c, cx] : visible_) {
      const BrowseColumn& col = columns[size_t(c)];
      std::u32string v = toU32(TRANSFORM(src_.value(col.field), col.picture));
      // The current cell in the selection colour, the rest of the current row in bright text.
      uint8_t a = r != row_ ? attr : c == col_ ? sel : uint8_t((attr & 0xF0) | 0x0F);
      for (int k = 0; k < widthOf(c) && cx + k <= right_; ++k)
        s.put(top_ + 2 + r, cx + k, k < int(v.size()) ? v[size_t(k)] : U' ', a);
    }
    if (r == dataRows() - 1 || src_.skip(1) == 0) break;
  }
  shownRows_ = r + 1;
  if (row_ > r) row_ = r;
  src_.skip(row_ - r);
  Cursor& cur = display().cursor();
  cur.visible = false;
}

int Browse::columnLeft(int c) const {
  for (auto [col, x] : visible_)
    if (col == c) return x;
  return -1;
}

void Browse::up(long n) {
  long m = src_.skip(-n);
  row_ = std::max(0, row_ + int(m));
}

void Browse::down(long n) {
  long m = src_.skip(n);
  row_ = std::min(dataRows() - 1, row_ + int(m));
}

bool Browse::handle(const Event& e) {
  int k = e.key;
  bool typed = k > 32 && k < key::Special && k != 127;
  if (!typed) seek_.clear();
  int n = int(columns.size());
  bool wasAppend = onAppend_;
  onAppend_ = false;
  switch (k) {
    case key::Up: up(1); return true;
    case key::Down: {
      if (src_.empty() || src_.skip(1) == 0) {
        if (appendRow && src_.append()) {
          row_ = std::min(dataRows() - 1, row_ + (src_.empty() ? 0 : 1));
          onAppend_ = true;
        } else {
          onAppend_ = wasAppend;
        }
        return true;
      }
      row_ = std::min(dataRows() - 1, row_ + 1);
      return true;
    }
    case key::PgDn: {
      int last = std::max(shownRows_ - 1, 0);
      if (row_ < last) down(last - row_);
      else { long m = src_.skip(dataRows() - 1); (void)m; row_ = dataRows() - 1; }
      return true;
    }
    case key::PgUp:
      if (row_ > 0) up(row_);
      else { src_.skip(-(dataRows() - 1)); row_ = 0; }
      return true;
    case key::Ctrl | key::PgDn: src_.goBottom(); row_ = dataRows() - 1; return true;
    case key::Ctrl | key::PgUp: src_.goTop(); row_ = 0; return true;
    case key::Left: if (col_ > 0) --col_; return true;
    case key::Right: if (col_ < n - 1) ++col_; return true;
    case key::Home: col_ = visible_.empty() ? 0 : visible_.front().first; return true;
    case key::End: col_ = visible_.empty() ? 0 : visible_.back().first; return true;
    case key::Ctrl | key::Home: col_ = 0; firstScroll_ = frozen; return true;
    case key::Ctrl | key::End: col_ = std::max(n - 1, 0); return true;
    case key::Mouse: {
      if (e.row < top_ + 2 || e.row > bottom_ || e.col < left_ || e.col > right_) return false;
      int target = e.row - top_ - 2;
      if (target < shownRows_) {
        long m = src_.skip(target - row_);
        row_ += int(m);
      }
      for (auto [c, cx] : visible_)
        if (e.col >= cx && e.col < cx + widthOf(c)) col_ = c;
      return true;
    }
    default: break;
  }
  if (typed) {
    std::string trial = seek_ + toUtf8(char32_t(k));
    if (src_.seek(trial)) seek_ = trial;
    else display().bell();
    return true;
  }
  onAppend_ = wasAppend;
  return false;
}

Event Browse::run() {
  for (;;) {
    draw();
    Event e = display().inkey();
    if (!handle(e)) return e;
  }
}

int chooseInList(const std::string& title, const std::vector<std::string>& items, int top, int left, int width) {
  if (items.empty()) return -1;
  std::vector<std::vector<Value>> rows;
  for (const auto& text : items) rows.push_back({Value(text)});
  VectorSource src(rows);
  const int bottom = top + int(rows.size()) + 1, right = left + width - 1;
  Surface& sf = display().surface();
  auto saved = sf.save(top, left, bottom, right);
  sf.fill(top, left, bottom, right, U' ', 0x1F);
  sf.write(top, left, title, 0x1F);
  Browse list(src, top + 1, left, bottom, right);
  list.columns.push_back({"", "", 0, width - 2});
  int chosen = -1;
  for (;;) {
    Event e = list.run();
    if (e.key == key::Esc) break;
    if (e.key == key::Enter) {
      chosen = int(std::clamp<long>(src.pos, 0, long(rows.size()) - 1));
      break;
    }
  }
  sf.restore(top, left, bottom, right, saved);
  return chosen;
}

}  // namespace tx::screen
