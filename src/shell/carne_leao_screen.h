// Internal: screen 2 of a return, the carnê-leão grid of the titular (page 21) or of a dependant (22).
#pragma once

#include "tx/entry/open_return.h"

namespace tx::shell {

// RENDPF: the twelve months of the page's person, typed (modes 2 and 4) or summed from the
// person's income rows (modes 1 and 3, whose lists open from the grid), each month's tax due and
// corrected shortfall, the totals; every change goes through the tax chain and into the work
// copies. Returns the key that ended the screen (in screen::vars().ULTTECLA too) and sets
// `leaving` when the return is being left (Alt+T).
int RENDPF(entry::OpenReturn& ret, int page, bool& leaving);

}  // namespace tx::shell
