// The built-in pager: pages of a printout shown on the grid, scrolled and searched.
#pragma once

#include <string>
#include <vector>

#include "tx/screen/screen.h"

namespace tx::screen {

// Shows the pages (each a text of rows joined by "\n") on the whole grid: rows 0-23 the text,
// row 24 where it is and the keys. Up/Down move a line, PgUp/PgDn a screenful, Ctrl+PgUp /
// Ctrl+PgDn or Home/End the first/last page, Left/Right ten columns (132-column pages), F3 or
// Ctrl+F asks a text and finds it from the line below the top (F3 again: the next one; after the
// last one the search starts again at the first line, and the status row says so), Esc leaves. The screen is given back as it was.
class Pager {
 public:
  explicit Pager(const std::vector<std::string>& pages, std::string title = "");
  void run();

  // Where the view is (tests): first line shown (0-based over all pages), first column.
  int top() const { return top_; }
  int left() const { return left_; }
  // The page (1-based) of the first line shown.
  int page() const;
  bool find(const std::string& text, int from);
  // The next occurrence after the top line; past the last line the search goes on from the
  // first one (wrapped() then tells so), up to the top line itself. False when there is none.
  bool findNext(const std::string& text);
  bool wrapped() const { return wrapped_; }

 private:
  void draw();
  static constexpr int kTextRows = kRows - 1;
  std::vector<std::string> lines_;  // every row of every page, in order
  std::vector<int> pageOf_;         // page (1-based) of each line
  std::vector<int> pageStart_;      // first line of each page
  std::string title_, search_;
  int top_ = 0, left_ = 0;
  bool wrapped_ = false;
};

}  // namespace tx::screen
