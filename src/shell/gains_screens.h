// Internal: screen 8 of an open return, the capital gains by kind and person.
#pragma once

#include <string>

#include "tx/entry/open_return.h"
#include "tx/gains/alienation.h"
#include "tx/reports/declaration.h"

namespace tx::shell {

// Pages 81-84 (the taxpayer) and 85-88 (the dependants): property, movables, shares, currency.
gains::Kind gainsPageKind(int page);
bool gainsPageOfDependant(int page);
std::string gainsPageTitle(int page);

// Runs the page's list until a screen key, Tab, Shift+Tab or Esc and returns that key.
int gainsScreen(entry::OpenReturn& ret, int page);

// Screen 9, pages 91-93 (the taxpayer) and 94-96 (a dependant chosen first): the common,
// day-trade and funds worksheets; returns the key that left it.
int worksheetScreen(entry::OpenReturn& ret, int page);

// Page 6 of one taxpayer's printout: the operator chooses which capital-gain statements print
// ("1 - Ganho de Imóveis" ... "5 - Todos os Ganhos", then the good's number; Esc prints none).
void chooseGainStatements(reports::DeclarationPrinter& p);

}  // namespace tx::shell
