// The section record editor: one list of the open return (income rows, dependants, payments,
// assets, debts...) as a grid over its work copy.
#pragma once

#include "tx/entry/open_return.h"

namespace tx::entry {

// How the grid of a section ended.
enum class SectionExit {
  Escaped,  // Esc: the screen loop ends
  Key,      // a key that moves on (Tab, Shift+Tab, Enter past the last column, PgDn, PgUp, a
            // section key F1-F12, Alt+F1/F2/F3/F7, Alt+X, Alt+Z): it is in screen::vars().ULTTECLA
  Left,     // the return is being left (Alt+T, or a leave command inside the grid)
  Taken,    // Ctrl+Enter on a catalogue row: its table stays on that row for the caller
};

// EDITA(section, variant): shows and edits section `section` of the open return `ret` (the
// section numbers of the list editor: 1 income from companies, 2 income of dependants, 3
// dependants / alimony recipients / heirs by ret.OPCIR_1, 4 payments, 5 assets, 6 debts, 8, 9,
// 22, 23 the other asset and debt layouts, 11 notes and notices, 13 losses, 20 accumulated
// income...). `variant` picks the sub-variants of sections 11, 21, 32, 38 and 59 (0 by
// default). The grid works on the work copy in area table + 20 (selected and filtered here,
// the filter cleared on the way out) and writes only there; the record variables in `ret` are
// read for the row keys (CPF, rural activity) and changed by the totals a section recomputes.
// The key that ended the grid is left in screen::vars().ULTTECLA.
[[nodiscard]] SectionExit EDITA(int section, int variant, OpenReturn& ret);

}  // namespace tx::entry
