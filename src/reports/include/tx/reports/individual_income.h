// Page 17 of the printout: income received from individuals and cash-book expenses, month by
// month, per payer (or payee), for the holder and then for each dependant.
#pragma once

#include "tx/reports/declaration.h"

namespace tx::reports {

// PageSettings::NOQUE chooses what is printed: 1 receipts only (kind "F"), 2 cash-book expenses
// only (kind "L"), 3 both. Nothing at all when the kinds asked for have no entry.
void PAGINA17(DeclarationPrinter& p);

}  // namespace tx::reports
