// The cash analysis of a return: page 5 ("malha fina", every source and use with its share) and
// the balance block of the summary page, both from the cash check of the computation.
#pragma once

#include "tx/reports/declaration.h"

namespace tx::reports {

// Page 5: "CALCULO DA MALHA FINA", the sources and uses with their percentages, the reserve or
// deficit and the warnings about it; a page of its own.
void MALHA_FINA(DeclarationPrinter& p);
// The "B A L A N C O" block that closes the summary page (page 4) when the balance is wanted.
void BALANCO(DeclarationPrinter& p);

}  // namespace tx::reports
