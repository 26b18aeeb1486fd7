// The screen loop of an open return (GIRO): which screen follows the key that ended one.
#pragma once

namespace tx::entry {

// A screen of the return and its page (the section shown: screen x 10 + page for screens 1-9;
// 72 the balance (screen 10), 62 the notices (screen 11), 101-106 / 201-206 the rural screens
// 12-17, the zoom views 52/53 (screen 23) and 54/55 (screen 22), assets then debts).
struct ScreenAt {
  int TELA = 0;     // 0: the loop ends
  int OPCIR_1 = 0;
  bool operator==(const ScreenAt&) const = default;
};

struct LoopCase {
  bool rural = false;      // TEMRURAL = "S": screens 12-17 exist
  bool abroad = false;     // the rural activity on show is abroad (CATVATUAL = "N"): no screen 13
  bool newFirst = false;   // screen 6 shown first for a new taxpayer
};

// The first page of screen `tela` (`abroad`: the rural screens of the activity abroad).
ScreenAt firstPage(int tela, bool abroad = false);
// The screen after `at` when `key` (a screen key code) ended it; TELA 0 when the loop ends.
// Tab and PgDn go to the next screen, Shift+Tab and PgUp to the previous one, F1-F12 and
// Alt+F2/F3/F7 to their screens, Enter walks the exempt pages and the first identification of a
// new taxpayer, any other key goes on as the screen says (screens 7-10 end the loop).
ScreenAt nextScreen(ScreenAt at, int key, const LoopCase& c);

}  // namespace tx::entry
