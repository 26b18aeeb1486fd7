// The rural-activity annex of the return: identification of the properties, receipts and
// expenses (Brazil) or results per country (abroad), the result, the herd, assets and debts.
// Pages 14 and 15 of the printout and appendix 140 of the full return.
#pragma once

#include "tx/reports/declaration.h"

namespace tx::reports {

// FAZ_RURAL1: block 1 of the activity in Brazil or abroad (nothing without its record).
void FAZ_RURAL1(DeclarationPrinter& p, bool brazil);
// FAZ_RURAL2: block 2 (herd, assets in Brazil, debts).
void FAZ_RURAL2(DeclarationPrinter& p, bool brazil);

// IMPRECDEC: the monthly receipts and expenses of the activity in Brazil and their totals on a
// page of their own (the summary that follows the rural cash book); nothing without the activity.
void IMPRECDEC(DeclarationPrinter& p);

// Page 14: with page set 1 both blocks of Brazil, then of abroad when the return has an activity
// there; with page set 2 block 1 of each. Page 15 (page set 3): block 2 of each.
void ruralPage14(DeclarationPrinter& p);
void ruralPage15(DeclarationPrinter& p);
// The annex as an appendix of the full return: both blocks of each activity.
void ruralAppendix(DeclarationPrinter& p);

}  // namespace tx::reports
