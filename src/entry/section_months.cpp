// The twelve-month matrix of one amount, drawn in its own window over the list.
#include "tx/entry/section_months.h"

#include "tx/entry/section_columns.h"
#include "tx/screen/browse.h"
#include "tx/screen/colors.h"
#include "tx/screen/get.h"
#include "tx/screen/windows.h"

namespace tx::entry {
namespace {
using namespace tx::screen;

constexpr int kTop = 4, kLeft = 14, kBottom = 21, kRight = 65;

std::vector<std::vector<Value>> matrixRows(const MonthlyBreakdown& b) {
  std::vector<std::vector<Value>> rows;
  for (const auto& r : b.rows) rows.push_back({Value(r.label), Value(r.value), Value(r.second)});
  return rows;
}

}  // namespace

void MBROWSE(MonthlyBreakdown& b, Decimal fullAmount, const tax::Edition& e) {
  Surface& s = display().surface();
  auto saved = s.save(kTop, kLeft, kBottom, kRight);
  MonthMatrixHeadings h = monthMatrixHeadings(b.employerShare);
  VectorSource src(matrixRows(b));
  Browse grid(src, kTop + 2, kLeft + 1, kBottom - 1, kRight - 1);
  for (size_t c = 0; c < h.columns.size(); ++c)
    grid.columns.push_back({h.columns[c].heading, h.columns[c].picture, int(c), c == 0 ? 10 : 16});
  grid.setColumn(1);
  bool dollarsFree = false;
  uint8_t attr = uint8_t(colors().COR_TEL1);
  for (;;) {
    s.fill(kTop, kLeft, kBottom, kRight, U' ', attr);
    s.write(kTop, kLeft + 1, fitMiddle(h.title, size_t(kRight - kLeft - 1)), attr);
    grid.draw();
    Event ev = display().inkey();
    int k = ev.key;
    int month = int(src.pos) + 1;
    if (k == key::Esc) break;
    if (k == key::alt('l')) {
      dollarsFree = !b.employerShare;
      continue;
    }
    if (k == key::alt('b')) {
      if (month <= 12) {
        if (grid.column() == 2 && dollarsFree)
          (void)setMonthDollars(
              b, month, (fullAmount / e.monthlyDollarRates[size_t(month - 1)]).truncate(2), e);
        else
          (void)setMonthValue(b, month, fullAmount, e);
        src.rows = matrixRows(b);
      }
      continue;
    }
    if (k == key::Enter || (k >= '0' && k <= '9')) {
      int col = grid.column();
      if (month > 12 || month > b.lastMonth || col == 0 || (col == 2 && !dollarsFree)) {
        display().bell();
        continue;
      }
      if (k != key::Enter) display().pushKey(ev);
      Value v = col == 1 ? b.rows[size_t(month - 1)].value : b.rows[size_t(month - 1)].second;
      std::vector<Get> gets(1);
      gets[0].row = kTop + 4 + grid.screenRow();
      gets[0].col = grid.columnLeft(col);
      gets[0].var = &v;
      gets[0].picture = "@E 9999,999.99";
      if (READ(gets) == ReadExit::Escaped) continue;
      Decimal typed = std::get<Decimal>(v);
      if (col == 1)
        (void)setMonthValue(b, month, typed, e);
      else
        (void)setMonthDollars(b, month, typed, e);
      src.rows = matrixRows(b);
      if (grid.screenRow() < 11) grid.handle(key::Down);
      continue;
    }
    if (k == key::Left && grid.column() == 1) continue;  // the month labels are not cells
    grid.handle(ev);
  }
  s.restore(kTop, kLeft, kBottom, kRight, saved);
}

}  // namespace tx::entry
