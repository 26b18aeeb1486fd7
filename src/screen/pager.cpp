// Pager: a printout's pages on the grid, with line, page and column moves and a text search.
#include "tx/screen/pager.h"

#include <algorithm>
#include <sstream>

#include "tx/screen/windows.h"
#include "tx/store/decimal.h"

namespace tx::screen {

Pager::Pager(const std::vector<std::string>& pages, std::string title) : title_(std::move(title)) {
  for (size_t p = 0; p < pages.size(); ++p) {
    pageStart_.push_back(int(lines_.size()));
    std::istringstream in(pages[p]);
    for (std::string line; std::getline(in, line);) {
      lines_.push_back(line);
      pageOf_.push_back(int(p) + 1);
    }
    // A rule between pages shows where one ends.
    lines_.push_back(std::string(kCols, '='));
    pageOf_.push_back(int(p) + 1);
  }
}

int Pager::page() const { return pageOf_.empty() ? 0 : pageOf_[size_t(std::min<int>(top_, int(pageOf_.size()) - 1))]; }

bool Pager::find(const std::string& text, int from) {
  if (text.empty()) return false;
  for (int i = std::max(from, 0); i < int(lines_.size()); ++i) {
    size_t at = lines_[size_t(i)].find(text);
    if (at == std::string::npos) continue;
    top_ = i;
    int col = int(toU32(lines_[size_t(i)].substr(0, at)).size());
    if (col < left_ || col >= left_ + kCols) left_ = std::max(0, col - 10) / 10 * 10;
    return true;
  }
  return false;
}

bool Pager::findNext(const std::string& text) {
  wrapped_ = false;
  const int below = top_ + 1;
  if (find(text, below)) return true;
  // From the top again, as far as the line the search started on (it may hold the only one).
  const int start = top_, column = left_;
  if (!find(text, 0)) return false;
  if (top_ > start) {
    top_ = start;
    left_ = column;
    return false;
  }
  wrapped_ = true;
  return true;
}

void Pager::draw() {
  Surface& s = display().surface();
  for (int r = 0; r < kTextRows; ++r) {
    s.fill(r, 0, r, kCols - 1, U' ', 7);
    size_t i = size_t(top_ + r);
    if (i >= lines_.size()) continue;
    std::u32string u = toU32(lines_[i]);
    for (int c = 0; c < kCols && left_ + c < int(u.size()); ++c) s.put(r, c, u[size_t(left_ + c)], 7);
  }
  std::string status = std::string(wrapped_ ? "Procura recomeçada do início  " : "") + title_ +
                       (title_.empty() ? "" : "  ") + "Página " + std::to_string(page()) + "/" +
                       std::to_string(pageStart_.size()) + "  Coluna " + std::to_string(left_ + 1) +
                       "  PgUp/PgDn ←→ F3 Procura  Esc Sai";
  s.fill(kRows - 1, 0, kRows - 1, kCols - 1, U' ', 0x70);
  s.write(kRows - 1, 0, status, 0x70);
}

void Pager::run() {
  Surface& s = display().surface();
  auto saved = s.save(0, 0, kRows - 1, kCols - 1);
  const int last = std::max(0, int(lines_.size()) - kTextRows);
  for (;;) {
    draw();
    wrapped_ = false;  // the note lasts until the next key
    Event e = display().rawKey();
    switch (e.key) {
      case key::Esc: s.restore(0, 0, kRows - 1, kCols - 1, saved); return;
      case key::Down: top_ = std::min(top_ + 1, last); break;
      case key::Up: top_ = std::max(top_ - 1, 0); break;
      case key::PgDn: top_ = std::min(top_ + kTextRows, last); break;
      case key::PgUp: top_ = std::max(top_ - kTextRows, 0); break;
      case key::Home: case key::ctrl(key::PgUp): top_ = 0; break;
      case key::End: case key::ctrl(key::PgDn): top_ = pageStart_.empty() ? 0 : std::min(pageStart_.back(), last); break;
      case key::Right: left_ = std::min(left_ + 10, 140); break;
      case key::Left: left_ = std::max(left_ - 10, 0); break;
      case key::F(3): case 6:  // Ctrl+F
        if (e.key == 6 || search_.empty()) {
          Value v = std::string(search_);
          MensArgs a;
          a.var = &v;
          a.width = 40;
          a.column = "C";
          MENS(4, "Procurar:", a);
          search_ = std::get<std::string>(v);
          while (!search_.empty() && search_.back() == ' ') search_.pop_back();
        }
        if (!findNext(search_)) AVISOSN("Texto não encontrado: " + search_, 0);
        break;
      default: break;
    }
  }
}

}  // namespace tx::screen
