// The capital-gain statements (one per alienated good) and the variable-income statement
// (month by month, for the taxpayer and each dependant): pages 6 and 7 of the printout and
// appendices 60 and 70 of the full return.
#pragma once

#include "tx/reports/declaration.h"

namespace tx::reports {

// Which capital-gain statements page 6 prints: kind 1 property, 2 movables, 3 shares, 5
// currency, 0 every kind; number 0 every good of the kind.
struct GainChoice {
  int kind = 0;
  int number = 0;
};

// IMPGANHO: the statements chosen, each ending its page. False when a chosen number does not
// exist (" com esse número não existe!").
bool IMPGANHO(DeclarationPrinter& p, const GainChoice& choice = {});
// GRV_IMP: the variable-income statement of the taxpayer and of each dependant.
void GRV_IMP(DeclarationPrinter& p);

}  // namespace tx::reports
