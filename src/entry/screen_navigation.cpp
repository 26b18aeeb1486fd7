// The navigation table of the screen loop of an open return.
#include "tx/entry/screen_navigation.h"

#include "tx/screen/screen.h"

namespace tx::entry {
namespace {

namespace key = screen::key;

bool isZoom(int tela) { return tela == 22 || tela == 23; }
bool zoomAssets(ScreenAt at) { return at.OPCIR_1 == 52 || at.OPCIR_1 == 54; }

ScreenAt next(ScreenAt at, const LoopCase& c) {
  const int t = at.TELA;
  if (isZoom(t)) return zoomAssets(at) ? ScreenAt{t, at.OPCIR_1 + 1} : firstPage(6);
  switch (t) {
    case 3: return at.OPCIR_1 == 31 ? ScreenAt{3, 32} : firstPage(4);
    case 4:
      if (at.OPCIR_1 == 41 || at.OPCIR_1 == 42) return {4, at.OPCIR_1 + 1};
      if (at.OPCIR_1 >= 44) return at;
      return firstPage(5);
    case 6: return c.newFirst ? firstPage(1) : firstPage(7);
    case 7: return firstPage(10);
    case 8: case 9: return firstPage(7);
    case 10: return firstPage(11);
    case 11: return firstPage(1);
    case 17: return firstPage(12, c.abroad);
    default: break;
  }
  if (t >= 12 && t <= 16) {
    int n = t + 1;
    if (n == 13 && c.abroad) n = 14;
    return firstPage(n, c.abroad);
  }
  return firstPage(t + 1);  // 1, 2, 5
}

ScreenAt previous(ScreenAt at, const LoopCase& c) {
  const int t = at.TELA;
  if (isZoom(t)) return zoomAssets(at) ? ScreenAt{4, 43} : ScreenAt{t, at.OPCIR_1 - 1};
  switch (t) {
    case 1: return firstPage(11);
    case 3: return at.OPCIR_1 == 32 ? ScreenAt{3, 31} : firstPage(2);
    case 4: return firstPage(3);
    case 5: return {4, 43};
    case 8: case 9: case 10: return firstPage(7);
    case 11: return firstPage(10);
    case 12: return firstPage(11);
    default: break;
  }
  if (t >= 13 && t <= 17) {
    int n = t - 1;
    if (n == 13 && c.abroad) n = 12;
    return firstPage(n, c.abroad);
  }
  return firstPage(t - 1);  // 2, 6, 7
}

}  // namespace

ScreenAt firstPage(int tela, bool abroad) {
  if (tela == 10) return {10, 72};
  if (tela == 11) return {11, 62};
  if (tela >= 12 && tela <= 17) return {tela, (abroad ? 200 : 100) + tela - 11};
  if (tela == 22) return {22, 54};
  if (tela == 23) return {23, 52};
  return {tela, tela * 10 + 1};
}

ScreenAt nextScreen(ScreenAt at, int k, const LoopCase& c) {
  if (k >= key::F(1) && k <= key::F(10)) return firstPage(k - key::F(1) + 1);
  if (k == key::F(11) || k == (key::Alt | key::F(1))) return firstPage(11);
  if (k == key::F(12) || k == (key::Alt | key::F(2))) return c.rural ? firstPage(12) : firstPage(7);
  if (k == (key::Alt | key::F(3))) return {5, 56};
  if (k == (key::Alt | key::F(7))) return {4, 43};
  if (k == key::altLetter(U'X')) return firstPage(23);
  if (k == key::altLetter(U'Z')) return firstPage(22);
  if (k == key::Tab || k == key::PgDn) return next(at, c);
  if (k == key::BackTab || k == (key::Shift | key::Tab) || k == key::PgUp) return previous(at, c);
  if (k == key::Enter) {
    if (at.TELA == 6 && c.newFirst) return firstPage(1);
    if (at.TELA == 3) return next(at, c);
    return {};
  }
  if (at.TELA == 6 && c.newFirst) return next(at, c);
  if (at.TELA == 3) return next(at, c);
  // the following screen
  if ((at.TELA >= 1 && at.TELA <= 6) || (at.TELA >= 11 && at.TELA <= 17)) {
    int n = at.TELA + 1;
    if (n == 12 && !c.rural) return firstPage(10);
    if (n == 18) n = 12;
    if (n == 13 && c.abroad) n = 14;
    return firstPage(n, c.abroad);
  }
  return {};
}

}  // namespace tx::entry
