// ESC_OPCAO: the vertical menu over the rows of a written window.
#include "state.h"

namespace tx::screen {

int ESC_OPCAO(int n, int lastItem, int column, int width, int rowOffset, int closeFlag, bool withMessages) {
  State& st = display().state();
  ScreenVars& v = st.vars;
  ColorSettings& c = st.colors;
  if (!window(n) || lastItem < 1) return 0;
  if (v.POSVER < 1) v.POSVER = 1;
  if (v.POSVER > lastItem) v.POSVER = lastItem;
  int result = -1;
  int shown = 0;
  auto paint = [&](int item, int attr) { ESCRATR(n, item + rowOffset, column, attr, width); };
  while (result < 0) {
    if (shown && shown != v.POSVER) paint(shown, c.COR_TEL1);
    paint(v.POSVER, c.COR_ESCOL);
    shown = v.POSVER;
    if (withMessages) {
      const WindowRec* w10 = window(10);
      std::string msg = size_t(v.POSVER - 1) < v.MENSMENU.size() ? v.MENSMENU[size_t(v.POSVER - 1)] : "";
      if (w10) {
        int w = w10->right - w10->left + 1;
        int len = int(toU32(msg).size());
        int col = std::max(1, (w - len) / 2 + 1);
        ABREJAN(10);
        ESCRJAN(10, std::string(size_t(std::max(w, 0)), ' '));
        ESCRLCOL(10, 1, col, msg);
      }
    } else {
      MENS(0, "");
    }
    Event e = display().inkey();
    switch (e.key) {
      case key::Enter: result = v.POSVER; break;
      case key::Esc: result = 0; break;
      case key::Home: v.POSVER = 1; break;
      case key::End: v.POSVER = lastItem; break;
      case key::Down: if (v.POSVER < lastItem) ++v.POSVER; break;
      case key::Up: if (v.POSVER > 1) --v.POSVER; break;
      default:
        if (e.key == key::altLetter(U'A') && v.calculator) { v.calculator(); break; }
        if (e.key > 32 && e.key < key::Special) {
          char32_t u = char32_t(e.key);
          if (u >= U'a' && u <= U'z') u -= 32;
          std::u32string opts = toU32(v.OPCOES);
          size_t k = opts.find(u);
          if (k != std::u32string::npos && int(k) < lastItem) {
            v.POSVER = int(k) + 1;
            paint(shown, c.COR_TEL1);
            paint(v.POSVER, c.COR_ESCOL);
            result = v.POSVER;
          }
        }
    }
  }
  FECHAJAN(10);
  if (closeFlag == 1) FECHAJAN(n);
  v.ULTPOS = v.POSVER;
  return result;
}

}  // namespace tx::screen
