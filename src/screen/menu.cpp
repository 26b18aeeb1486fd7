// Menu bars: building the item tree, drawing the bar and the drop-downs, keyboard and mouse.
#include "tx/screen/menu.h"

#include <algorithm>

#include "state.h"
#include "tx/screen/windows.h"

namespace tx::screen {

namespace {
constexpr uint8_t kBar = 0x70, kHot = 0x74, kSel = 0x1F, kSelHot = 0x1E, kOff = 0x78;

char32_t upper(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 32;
  if (c >= U'à' && c <= U'þ' && c != U'÷') return c - 32;
  return c;
}

// Writes a prompt with its hot letter highlighted; returns the column after it.
int writePrompt(Surface& s, int row, int col, std::string_view prompt, uint8_t attr, uint8_t hot) {
  std::u32string u = toU32(prompt);
  bool mark = false;
  for (char32_t c : u) {
    if (c == U'&' && !mark) { mark = true; continue; }
    s.put(row, col++, c, mark ? hot : attr);
    mark = false;
  }
  return col;
}

struct Drop {
  LMenuItem* menu;
  int sel;
  int top, left, bottom, right;
  std::vector<Cell> saved;
  std::vector<int> rows;  // screen row of each item
};

int firstEnabled(const LMenuItem& m, int from, int step) {
  int n = int(m.items.size());
  for (int k = 0, i = from; k < n; ++k, i = (i + step + n) % n)
    if (m.items[size_t(i)]->enabled) return i;
  return from;
}
}  // namespace

LMenu::LMenu() : current_(&root_) { root_.isSub = true; }

char32_t LMenu::hotLetter(std::string_view prompt) {
  std::u32string u = toU32(prompt);
  for (size_t i = 0; i + 1 < u.size(); ++i)
    if (u[i] == U'&') return upper(u[i + 1]);
  return 0;
}

std::string LMenu::plain(std::string_view prompt) {
  std::string s;
  for (char c : prompt)
    if (c != '&') s += c;
  return s;
}

LMenu& LMenu::subMenu(std::string_view prompt) {
  auto it = std::make_unique<LMenuItem>();
  it->prompt = std::string(prompt);
  it->isSub = true;
  it->number = next_++;
  it->parent = current_;
  LMenuItem* p = it.get();
  current_->items.push_back(std::move(it));
  current_ = p;
  return *this;
}

LMenu& LMenu::menuItem(std::string_view prompt, std::function<void()> action, bool enabled) {
  auto it = std::make_unique<LMenuItem>();
  it->prompt = std::string(prompt);
  it->action = std::move(action);
  it->enabled = enabled;
  it->number = next_++;
  it->parent = current_;
  current_->items.push_back(std::move(it));
  return *this;
}

LMenu& LMenu::explain(std::string_view text) {
  if (!current_->items.empty()) current_->items.back()->explanation = std::string(text);
  return *this;
}

LMenu& LMenu::separator() {
  if (!current_->items.empty()) current_->items.back()->separator = true;
  return *this;
}

LMenu& LMenu::endMenu() {
  if (current_->parent) current_ = current_->parent;
  return *this;
}

void LMenu::create() {
  activeDialog()->menu = this;
  draw();
}

LMenuItem* LMenu::find(int number) {
  std::vector<LMenuItem*> todo{&root_};
  while (!todo.empty()) {
    LMenuItem* m = todo.back();
    todo.pop_back();
    if (m->number == number) return m;
    for (auto& c : m->items) todo.push_back(c.get());
  }
  return nullptr;
}

void LMenu::enable(int number, bool on) {
  if (LMenuItem* m = find(number)) m->enabled = on;
  draw();
}

bool LMenu::runItem(LMenuItem& item) {
  if (!item.action) {
    diagnostic("Error!! Action is not defined in menuItem");
    return false;
  }
  auto action = item.action;
  action();
  return true;
}

bool LMenu::event(int number) {
  LMenuItem* m = find(number);
  if (!m) return false;
  runItem(*m);
  return true;
}

void LMenu::draw() {
  Surface& s = display().surface();
  Surface::Bars bars(s);
  s.fill(kMenuRow, 0, kMenuRow, kCols - 1, U' ', kBar);
  cols_.clear();
  int col = 1;
  for (auto& it : root_.items) {
    cols_.push_back(col);
    s.put(kMenuRow, col, U' ', kBar);
    col = writePrompt(s, kMenuRow, col + 1, it->prompt, it->enabled ? kBar : kOff, it->enabled ? kHot : kOff);
    s.put(kMenuRow, col++, U' ', kBar);
  }
}

bool LMenu::handle(const Event& e) {
  if (root_.items.empty()) return false;
  if (e.key == key::F(10)) { open(-1); return true; }
  if (char32_t l = key::letterOfAlt(e.key)) {
    for (size_t i = 0; i < root_.items.size(); ++i)
      if (hotLetter(root_.items[i]->prompt) == l && root_.items[i]->enabled) {
        if (root_.items[i]->isSub) open(int(i));
        else runItem(*root_.items[i]);  // a plain item on the bar runs at once
        return true;
      }
    return false;
  }
  if (e.key == key::Mouse && e.row == kMenuRow) {
    draw();
    for (size_t i = 0; i < root_.items.size(); ++i) {
      int w = int(toU32(plain(root_.items[i]->prompt)).size()) + 2;
      if (e.col >= cols_[i] && e.col < cols_[i] + w) { open(int(i)); return true; }
    }
    return true;
  }
  return false;
}

// The open bar: `top` is the item whose drop-down opens at once; -1 only highlights the first.
void LMenu::open(int top) {
  Screen& scr = display();
  Surface& s = scr.surface();
  Surface::Bars bars(s);
  Cursor savedCursor = scr.cursor();
  scr.cursor().visible = false;
  struct OpenFlag {
    Surface& s;
    explicit OpenFlag(Surface& sf) : s(sf) { s.setMenuOpen(true); }
    ~OpenFlag() { s.setMenuOpen(false); }
  } openFlag(s);
  draw();
  int n = int(root_.items.size());
  int bar = top < 0 ? 0 : top;
  std::vector<Drop> drops;
  auto closeDrop = [&]() {
    Drop& d = drops.back();
    s.restore(d.top, d.left, d.bottom, d.right, d.saved);
    drops.pop_back();
  };
  auto closeAll = [&]() {
    while (!drops.empty()) closeDrop();
  };
  // A drop-down under the bar, or a sub-menu beside the chosen item of the drop-down `parent`:
  // on its right when it fits, else on its left, else over the parent's other rows with the
  // chosen item left in sight.
  auto openDrop = [&](LMenuItem* m, int row, int col, const Drop* parent = nullptr) {
    Drop d;
    d.menu = m;
    int w = 0, h = 0;
    for (auto& it : m->items) {
      w = std::max(w, int(toU32(plain(it->prompt)).size()) + (it->isSub ? 2 : 0));
      h += it->separator ? 2 : 1;
    }
    w += 4;
    const int height = h + 2;
    if (row + height > kRows) row = std::max(0, kRows - height);
    if (col + w > kCols) {
      if (parent && parent->left - w >= 0) {
        col = parent->left - w;
      } else {
        col = std::max(0, kCols - w);
        if (parent && col <= parent->right) {
          int itemRow = parent->rows[size_t(parent->sel)];
          if (itemRow + 1 + height <= kRows) row = itemRow + 1;
          else if (itemRow - height >= 0) row = itemRow - height;
        }
      }
    }
    d.top = row; d.left = col; d.bottom = row + height - 1; d.right = col + w - 1;
    d.saved = s.save(d.top, d.left, d.bottom, d.right);
    d.sel = m->items.empty() ? 0 : firstEnabled(*m, 0, 1);
    drops.push_back(std::move(d));
  };
  auto paintDrop = [&](Drop& d) {
    s.fill(d.top, d.left, d.bottom, d.right, U' ', kBar);
    drawFrame(s, d.top, d.left, d.bottom, d.right, kBar);
    d.rows.clear();
    int r = d.top + 1;
    for (size_t i = 0; i < d.menu->items.size(); ++i) {
      LMenuItem& it = *d.menu->items[i];
      bool sel = int(i) == d.sel;
      uint8_t a = !it.enabled ? kOff : sel ? kSel : kBar;
      uint8_t h = !it.enabled ? kOff : sel ? kSelHot : kHot;
      s.fill(r, d.left + 1, r, d.right - 1, U' ', a);
      writePrompt(s, r, d.left + 2, it.prompt, a, h);
      if (it.isSub) s.put(r, d.right - 2, U'►', a);
      d.rows.push_back(r);
      ++r;
      if (it.separator) {
        s.put(r, d.left, U'├', kBar);
        for (int c = d.left + 1; c < d.right; ++c) s.put(r, c, U'─', kBar);
        s.put(r, d.right, U'┤', kBar);
        ++r;
      }
    }
  };
  auto paintBar = [&]() {
    draw();
    int col = cols_[size_t(bar)];
    auto& it = *root_.items[size_t(bar)];
    int end = col + int(toU32(plain(it.prompt)).size()) + 2;
    for (int c = col; c < end; ++c) s.putAttr(kMenuRow, c, kSel);
    writePrompt(s, kMenuRow, col + 1, it.prompt, kSel, kSelHot);
  };
  auto dropBar = [&]() {
    closeAll();
    LMenuItem* m = root_.items[size_t(bar)].get();
    if (m->isSub && !m->items.empty()) openDrop(m, 0, cols_[size_t(bar)]);
  };
  if (top >= 0) dropBar();
  LMenuItem* chosen = nullptr;
  bool done = false;
  // The explanation of the highlighted item in the status bar; what it said before comes back.
  LStatusBar* status = statusBar();
  const std::string statusBefore = status && !status->parts.empty() ? status->parts[0].text : std::string();
  std::string explained;
  while (!done) {
    paintBar();
    for (auto& d : drops) paintDrop(d);
    if (!drops.empty() && !drops.back().menu->items.empty()) {
      const LMenuItem& it = *drops.back().menu->items[size_t(drops.back().sel)];
      if (!it.explanation.empty() && it.explanation != explained) {
        MENS(0, it.explanation);
        explained = it.explanation;
      }
    }
    Event e = scr.rawKey();
    int k = e.key;
    if (drops.empty()) {
      // Only the bar is highlighted.
      if (k == key::Esc || k == key::F(10)) done = true;
      else if (k == key::Left) bar = (bar + n - 1) % n;
      else if (k == key::Right) bar = (bar + 1) % n;
      else if (k == key::Enter || k == key::Down) {
        LMenuItem* m = root_.items[size_t(bar)].get();
        if (!m->enabled) continue;
        if (m->isSub) dropBar();
        else { chosen = m; done = true; }
      } else if (k == key::Mouse) {
        if (e.row != kMenuRow) { done = true; continue; }
        for (int i = 0; i < n; ++i) {
          int w = int(toU32(plain(root_.items[size_t(i)]->prompt)).size()) + 2;
          if (e.col >= cols_[size_t(i)] && e.col < cols_[size_t(i)] + w) { bar = i; dropBar(); }
        }
      } else {
        char32_t l = key::letterOfAlt(k);
        if (!l && k > 32 && k < key::Special) l = upper(char32_t(k));
        for (int i = 0; l && i < n; ++i)
          if (hotLetter(root_.items[size_t(i)]->prompt) == l) { bar = i; dropBar(); break; }
      }
      continue;
    }
    Drop& d = drops.back();
    LMenuItem& m = *d.menu;
    int cnt = int(m.items.size());
    auto choose = [&](int i) {
      LMenuItem* it = m.items[size_t(i)].get();
      if (!it->enabled) return;
      if (it->isSub) {
        d.sel = i;
        Drop parent = d;  // openDrop may move the vector's elements
        openDrop(it, parent.rows[size_t(i)], parent.right + 1, &parent);
        return;
      }
      chosen = it;
      done = true;
    };
    if (k == key::Esc) closeDrop();
    else if (k == key::F(10)) done = true;
    else if (k == key::Up && cnt) d.sel = firstEnabled(m, (d.sel + cnt - 1) % cnt, -1);
    else if (k == key::Down && cnt) d.sel = firstEnabled(m, (d.sel + 1) % cnt, 1);
    else if (k == key::Home && cnt) d.sel = firstEnabled(m, 0, 1);
    else if (k == key::End && cnt) d.sel = firstEnabled(m, cnt - 1, -1);
    else if (k == key::Enter && cnt) choose(d.sel);
    else if (k == key::Right) {
      if (cnt && m.items[size_t(d.sel)]->isSub) choose(d.sel);
      else { bar = (bar + 1) % n; dropBar(); }
    } else if (k == key::Left) {
      if (drops.size() > 1) closeDrop();
      else { bar = (bar + n - 1) % n; dropBar(); }
    } else if (k == key::Mouse) {
      bool hit = false;
      for (int di = int(drops.size()) - 1; di >= 0 && !hit; --di) {
        Drop& dd = drops[size_t(di)];
        for (size_t i = 0; i < dd.rows.size(); ++i)
          if (e.row == dd.rows[i] && e.col > dd.left && e.col < dd.right) {
            while (int(drops.size()) > di + 1) closeDrop();
            drops.back().sel = int(i);
            hit = true;
            LMenuItem* it = drops.back().menu->items[i].get();
            if (!it->enabled) break;
            if (it->isSub) {
              Drop parent = drops.back();
              openDrop(it, parent.rows[i], parent.right + 1, &parent);
            }
            else { chosen = it; done = true; }
            break;
          }
      }
      if (!hit && e.row == kMenuRow) {
        for (int i = 0; i < n; ++i) {
          int w = int(toU32(plain(root_.items[size_t(i)]->prompt)).size()) + 2;
          if (e.col >= cols_[size_t(i)] && e.col < cols_[size_t(i)] + w) { bar = i; dropBar(); hit = true; }
        }
      }
      if (!hit) done = true;
    } else {
      char32_t l = key::letterOfAlt(k);
      if (l && drops.size() == 1) {
        for (int i = 0; i < n; ++i)
          if (hotLetter(root_.items[size_t(i)]->prompt) == l) { bar = i; dropBar(); break; }
        continue;
      }
      if (!l && k > 32 && k < key::Special) l = upper(char32_t(k));
      // A letter of one item chooses it; a letter that items share moves to the next of them
      // and Enter chooses.
      std::vector<int> same;
      for (int i = 0; l && i < cnt; ++i)
        if (hotLetter(m.items[size_t(i)]->prompt) == l && m.items[size_t(i)]->enabled) same.push_back(i);
      if (same.size() == 1) {
        d.sel = same[0];
        choose(same[0]);
      } else if (!same.empty()) {
        auto next = std::upper_bound(same.begin(), same.end(), d.sel);
        d.sel = next == same.end() ? same[0] : *next;
      }
    }
  }
  closeAll();
  draw();
  scr.cursor() = savedCursor;
  if (status && !explained.empty()) status->setText(1, statusBefore);
  if (chosen) runItem(*chosen);
}

}  // namespace tx::screen
