// The one renderer of every printout: print file -> pages of cells -> PDF (A4, fixed pitch).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tx::reports {

// One character placed on a page: its row, its horizontal place in inches from the left margin
// (normal pitch: 1/10 inch per character, condensed: 1/17), the column it was written at (count
// of characters since the last carriage return) and its pitch.
struct Cell {
  int row = 0;
  int column = 0;
  double x = 0;
  bool condensed = false;
  std::string ch;  // one character, UTF-8
};

struct Page {
  std::vector<Cell> cells;  // in the order they were written (overprints follow what they cover)
  int rows = 0;             // rows used (last row written + 1)
};

// Lines a page holds before the renderer starts the next one by itself.
inline constexpr int PAGE_ROWS = 66;

// Reads a print file (code page 850, CR LF, FF, DC2/SI): FF starts a page, CR returns to the
// left margin (text written after it overprints), LF moves one row down, DC2 and SI switch the
// pitch from that point on (text before them on the same line stays as written); the pitch
// carries over lines and pages. A page full of rows continues on the next. A last page with
// nothing on it (the file ended with a form feed) is not a page.
std::vector<Page> paginate(std::string_view printFile, int rowsPerPage = PAGE_ROWS);

// The text of a page as a plain listing: each row with its characters at their columns (a
// character written over another replaces it), trailing blanks dropped, rows joined by "\n".
std::string pageText(const Page& page);

// Renders pages to a PDF file with the fixed-pitch font (Liberation Mono, embedded), A4 portrait.
// Empty on success, else the reason in the system's words.
std::string renderPdf(const std::vector<Page>& pages, const std::string& pdfPath, const std::string& title = "");

}  // namespace tx::reports
