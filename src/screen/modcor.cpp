// MODCOR: the colour settings dialog - a palette of the 128 colour pairs and a sample.
#include <algorithm>

#include "state.h"

namespace tx::screen {

namespace {
struct ItemRef {
  int* attr;
  std::string* colour;
};

ItemRef itemRef(ColorSettings& c, int item) {
  switch (item) {
    case 1: return {&c.COR_TEL1, &c.COR_1_CLI};
    case 2: return {&c.COR_TEL2, &c.COR_2_CLI};
    case 3: return {&c.COR_ESCOL, &c.COR_ESC_CL};
    case 4: return {&c.COR_PEGA, &c.COR_GET};
    case 5: return {&c.COR_MENS, &c.COR_SAY};
    case 6: return {&c.COR_HELP, &c.COR_CLI_HE};
    default: return {&c.COR_ENCHE, &c.COR_ENCH_C};
  }
}

constexpr int kPalTop = 4, kPalLeft = 2, kPalBottom = 14, kPalRight = 19;
constexpr int kSamTop = 15, kSamBottom = 21;  // inside the dialog's frame (rows 4-21)

void drawPalette(Surface& s, const ColorSettings& c) {
  uint8_t frame = uint8_t(c.COR_TEL2);
  s.fill(kPalTop, kPalLeft, kPalBottom, kPalRight, U' ', frame);
  drawFrame(s, kPalTop, kPalLeft, kPalBottom, kPalRight, frame);
  for (int b = 0; b < 8; ++b)
    for (int a = 0; a < 16; ++a) s.put(kPalTop + 1 + b, kPalLeft + 1 + a, U'■', uint8_t(a + 16 * b));
}

void drawSample(Surface& s, const ColorSettings& c) {
  uint8_t frame = uint8_t(c.COR_TEL2);
  s.fill(kSamTop, kPalLeft, kSamBottom, kPalRight, U' ', frame);
  drawFrame(s, kSamTop, kPalLeft, kSamBottom, kPalRight, frame);
  s.write(kSamTop + 1, kPalLeft + 1, " Cor do texto   ", uint8_t(c.COR_TEL1));
  s.write(kSamTop + 2, kPalLeft + 1, "Item Escolhido", uint8_t(c.COR_ESCOL));
  s.write(kSamTop + 3, kPalLeft + 1, "Entrada Dados ", uint8_t(c.COR_PEGA));
  s.write(kSamTop + 4, kPalLeft + 1, "Mensagens     ", uint8_t(c.COR_MENS));
  s.write(kSamTop + 5, kPalLeft + 1, "Telas de Help ", uint8_t(c.COR_HELP));
}
}  // namespace

void MODCOR(int item) {
  Screen& scr = display();
  State& st = scr.state();
  ColorSettings& c = st.colors;
  Surface& s = scr.surface();
  item = std::clamp(item, 1, 7);
  ItemRef ref = itemRef(c, item);
  ENCHETELA(U' ', c.COR_ENCHE);
  LDialog* dlg = item <= 6 ? LDLGSHOW(4, 2, 21, 21, "Ajuste de cores") : nullptr;
  drawPalette(s, c);
  drawSample(s, c);
  int b = (*ref.attr >> 4) & 7, a = *ref.attr & 15;
  int markB = -1, markA = -1;
  Cursor savedCursor = scr.cursor();
  scr.cursor().visible = false;
  for (;;) {
    if (markB >= 0) s.put(kPalTop + 1 + markB, kPalLeft + 1 + markA, U'■', uint8_t(markA + 16 * markB));
    s.put(kPalTop + 1 + b, kPalLeft + 1 + a, U'*', uint8_t(a + 16 * b));
    markB = b;
    markA = a;
    Event e = scr.rawKey();
    int nb = b, na = a;
    if (e.key == key::Enter || e.key == key::Esc) break;
    if (e.key == key::Right && a < 15) ++na;
    if (e.key == key::Left && a > 0) --na;
    if (e.key == key::Up && b > 0) --nb;
    if (e.key == key::Down && b < 7) ++nb;
    if (e.key == key::Mouse && e.row > kPalTop && e.row <= kPalTop + 8 && e.col > kPalLeft && e.col <= kPalLeft + 16) {
      nb = e.row - kPalTop - 1;
      na = e.col - kPalLeft - 1;
    }
    if (nb == b && na == a) continue;
    b = nb;
    a = na;
    *ref.attr = a + 16 * b;
    *ref.colour = ACHACOR(*ref.attr);
    if (item == 5) REDFATR(10, 1, c.COR_MENS);
    if (item == 7) {
      for (int n = 1; n <= 8; ++n) FECHAJAN(n);
      ENCHETELA(U' ', c.COR_ENCHE);
      if (dlg) s.fill(4, 2, 21, 21, U' ', attrOf(dlg->colour));
      drawPalette(s, c);
      markB = -1;
    }
    drawSample(s, c);
  }
  REDFATR(10, 1, c.COR_MENS);
  REDFATR(10, 2, c.COR_TEL2);
  REDFATR(10, 3, c.COR_TEL3);
  c.rebuildSets();
  if (!GRAVACOR(c)) AVISOSN("Não foi possível gravar as cores deste terminal.", 8);
  if (dlg) dlg->close();
  scr.cursor() = savedCursor;
  scr.cursor().visible = true;
  st.vars.POSVER = 1;
}

}  // namespace tx::screen
