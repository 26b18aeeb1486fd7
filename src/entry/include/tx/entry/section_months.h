// The twelve-month matrix of one amount (MBROWSE over CALC_MENS): months, their values and the
// dollar (or employer-share) column, with the totals row.
#pragma once

#include "tx/entry/section_rules.h"

namespace tx::entry {

// Edits `b` month by month until Esc: Enter edits the current month (never the totals row; the
// dollar column only after Alt+L frees it, the employer share never), Alt+B puts `fullAmount`
// into the current month. The caller writes the months back.
void MBROWSE(MonthlyBreakdown& b, Decimal fullAmount, const tax::Edition& e);

}  // namespace tx::entry
