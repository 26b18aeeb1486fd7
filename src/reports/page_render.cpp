// The page renderer: print file into pages of cells, pages into a PDF drawn with cairo.
#include "tx/reports/page_render.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <map>

#include "tx/reports/print_device.h"
#include "tx/reports/print_files.h"
#include "tx/store/codepage.h"

namespace tx::reports {
namespace {

constexpr double NORMAL_WIDTH = 1.0 / 10;     // inches per character
constexpr double CONDENSED_WIDTH = 1.0 / 17;

constexpr double A4_WIDTH = 595.28, A4_HEIGHT = 841.89;  // points
constexpr double LINE_HEIGHT = 12;                       // 6 lines per inch
constexpr double LEFT_MARGIN = 12;
constexpr double FONT_ASCENT = 9.5;
// Liberation Mono advances 0.6 em: 12 points give 10 characters per inch.
constexpr double NORMAL_SIZE = 12;
constexpr double CONDENSED_SIZE_X = 72.0 / 17 / 0.6;
constexpr double CONDENSED_SIZE_Y = 10;

}  // namespace

std::vector<Page> paginate(std::string_view file, int rowsPerPage) {
  std::vector<Page> pages(1);
  int row = 0, column = 0;
  double x = 0;
  bool condensed = false;
  auto newPage = [&] {
    pages.emplace_back();
    row = 0;
  };
  for (unsigned char b : file) {
    switch (b) {
      case '\r': x = 0; column = 0; continue;
      case '\n':
        if (++row >= rowsPerPage) newPage();
        continue;
      case FF: newPage(); continue;
      case STRING0: condensed = false; continue;
      case STRING1: condensed = true; continue;
      default: break;
    }
    if (b < 0x20 || b == 0x7F) continue;
    if (b != ' ') {
      Page& p = pages.back();
      p.cells.push_back(Cell{row, column, x, condensed, cp850ToUtf8(std::string(1, char(b)))});
      p.rows = std::max(p.rows, row + 1);
    }
    x += condensed ? CONDENSED_WIDTH : NORMAL_WIDTH;
    ++column;
  }
  if (pages.size() > 1 && pages.back().cells.empty()) pages.pop_back();
  return pages;
}

std::string pageText(const Page& page) {
  std::vector<std::map<int, std::string>> rows(size_t(page.rows));
  for (const auto& c : page.cells) rows[size_t(c.row)][c.column] = c.ch;
  std::string out;
  for (size_t r = 0; r < rows.size(); ++r) {
    int at = 0;
    for (const auto& [col, ch] : rows[r]) {
      out.append(size_t(col - at), ' ');
      out += ch;
      at = col + 1;
    }
    if (r + 1 < rows.size()) out += '\n';
  }
  return out;
}

std::string renderPdf(const std::vector<Page>& pages, const std::string& pdfPath, const std::string& title) {
  // Created private first: cairo then writes into the file as it is.
  if (std::string err = writePrivateFile(pdfPath, ""); !err.empty()) return "Não foi possível criar o arquivo " + pdfPath + ": " + err;
  cairo_surface_t* surface = cairo_pdf_surface_create(pdfPath.c_str(), A4_WIDTH, A4_HEIGHT);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    std::string why = cairo_status_to_string(cairo_surface_status(surface));
    cairo_surface_destroy(surface);
    return "Não foi possível criar o arquivo " + pdfPath + ": " + why;
  }
  if (!title.empty()) cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, "Liberation Mono", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_matrix_t normal, condensed;
  cairo_matrix_init_scale(&normal, NORMAL_SIZE, NORMAL_SIZE);
  cairo_matrix_init_scale(&condensed, CONDENSED_SIZE_X, CONDENSED_SIZE_Y);
  const double top = (A4_HEIGHT - PAGE_ROWS * LINE_HEIGHT) / 2;
  cairo_set_source_rgb(cr, 0, 0, 0);

  for (const Page& page : pages) {
    // Runs of characters of one pitch that follow each other on a row are drawn together.
    size_t i = 0;
    while (i < page.cells.size()) {
      const Cell& first = page.cells[i];
      std::string run = first.ch;
      double step = first.condensed ? CONDENSED_WIDTH : NORMAL_WIDTH;
      size_t j = i + 1;
      for (; j < page.cells.size(); ++j) {
        const Cell& c = page.cells[j];
        if (c.row != first.row || c.condensed != first.condensed || c.column != first.column + int(j - i)) break;
        if (c.x - (first.x + double(j - i) * step) > 1e-6 || c.x < first.x) break;
        run += c.ch;
      }
      cairo_set_font_matrix(cr, first.condensed ? &condensed : &normal);
      cairo_move_to(cr, LEFT_MARGIN + first.x * 72, top + first.row * LINE_HEIGHT + FONT_ASCENT);
      cairo_show_text(cr, run.c_str());
      i = j;
    }
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_status_t st = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (st != CAIRO_STATUS_SUCCESS) return "Erro ao gravar " + pdfPath + ": " + cairo_status_to_string(st);
  return {};
}

}  // namespace tx::reports
