// MENS: status-bar text, message windows, keyed choices and the one-field prompt.
#include <algorithm>
#include <cctype>

#include "state.h"
#include "tx/screen/get.h"
#include "tx/screen/picture.h"
#include "tx/store/catalogue.h"
#include "tx/store/date.h"

namespace tx::screen {

namespace {
State& st() { return display().state(); }
size_t len(std::string_view s) { return toU32(s).size(); }

int varWidth(const Value& v, int widthArg) {
  if (auto* s = std::get_if<std::string>(&v)) return std::max<int>(int(len(*s)), widthArg > 0 ? widthArg : 1);
  if (auto* d = std::get_if<Decimal>(&v)) return widthArg > 0 ? widthArg : int(d->toString(-1).size());
  if (std::holds_alternative<Date>(v)) return 10;
  return 1;
}

void blankOf(Value& v) {
  if (std::holds_alternative<std::string>(v)) v = std::string();
  else if (std::holds_alternative<Decimal>(v)) v = Decimal();
  else if (std::holds_alternative<Date>(v)) v = tx::clock().today();
  else v = false;
}

char32_t upperKey(int k) {
  if (k >= 'a' && k <= 'z') return char32_t(k - 32);
  if (k >= 0xE0 && k <= 0xFE && k != 0xF7) return char32_t(k - 32);
  return char32_t(k);
}

std::string valueText(const Value& v) {
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  if (auto* d = std::get_if<Decimal>(&v)) return d->toString(-1);
  if (auto* dt = std::get_if<Date>(&v)) return dt->shown();
  return std::get<bool>(v) ? "S" : "N";
}
}  // namespace

std::string dialogCaption() { return "TX20" + storeContext().CANOATUAL + " - Kova Informatica"; }

std::string MENS(int type, const std::vector<std::string>& lines, const MensArgs& a) {
  return MENS(type, joinLines(lines), a);
}

std::string MENS(int type, std::string_view textIn, const MensArgs& a) {
  int kind = type % 10, frame = type / 10;
  ColorSettings& c = st().colors;
  if (kind == 0) {
    LStatusBar* sb = statusBar();
    if (!sb) sb = &LSBDRAW({LSBPart{std::string(250, ' '), nullptr, "", 250}});
    sb->setText(1, textIn.empty() ? std::string(250, ' ') : std::string(textIn));
    return "";
  }
  // One text: lines joined (CR LF counts as a line end on screen), an empty text is 100 blanks.
  std::string text(textIn);
  std::string flat;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] != '\r' && text[i] != '\n') flat += text[i];
    else if (text[i] == '\n') flat += ' ';
  if (flat.empty()) flat = std::string(100, ' ');
  if (kind == 4 && flat.back() != ' ') flat += ' ';  // the input field never touches the text
  int lines = std::max(a.lines, 1);
  int vw = (kind == 4 && a.var) ? varWidth(*a.var, a.width) : 0;
  int tlen = int(len(flat));
  int width = tlen + vw + 1;
  if (lines > 1) {
    width = (tlen + vw) / lines + 1;
    int need = (width - 1) * lines - vw;
    if (need > tlen) flat += std::string(size_t(need - tlen), ' ');
  }
  if (frame == 7) ++width;
  width = std::min(width, kCols);
  int col;
  if (a.column.empty()) col = 70 - width;
  else if (a.column == "E" || a.column == "e") col = 2;
  else if (a.column == "C" || a.column == "c") col = (kCols - width) / 2;
  else col = std::atoi(a.column.c_str());
  col = std::clamp(col, 0, std::max(kCols - width, 0));
  int row = std::clamp(a.row, 0, kRows - lines);
  st().vars.TAM_OLD = width;
  st().vars.NL_OLD = lines;
  st().vars.CONT_OLD = frame;
  int win = a.window > 0 ? a.window : 10;

  if (kind == 3) {
    // width - 1 text cells a row: type 0 wraps after the right column, framed types two before.
    REDEFJAN(win, c.COR_MENS, c.COR_TEL2, c.COR_TEL3, row, col, row + lines - 1 + (frame ? 2 : 0),
             col + width - 2 + (frame ? 2 : 0), frame);
    ABREJAN(win);
    ESCRJAN(win, flat);
    return "";
  }

  // A dialog around the message window, with its caption.
  Screen& scr = display();
  std::string title = !a.title.empty() ? a.title : dialogCaption();
  if (kind == 9) {
    static const char* kinds[] = {"", " dos Bens e Direitos", " das Dividas e Onus", " dos Bens da Atividade Rural",
                                  " das Dividas da Atividade Rural"};
    title = "Item " + std::to_string(a.item) + kinds[std::clamp(frame, 0, 4)];
  }
  int top = row - 1, left = col - 1, bottom = row + lines, right = col + width;
  auto saved = scr.surface().save(top, left, bottom, right);
  Cursor savedCursor = scr.cursor();
  uint8_t attr = uint8_t(c.COR_MENS);
  scr.surface().fill(row, col, row + lines - 1, col + width - 1, U' ', attr);
  drawFrame(scr.surface(), top, left, bottom, right, attr, title);
  REDEFJAN(win, c.COR_MENS, c.COR_TEL2, c.COR_TEL3, row, col, row + lines - 1, col + width - 2, 0);
  ESCRJAN(win, flat);
  scr.flushTypeAhead();  // pending keystrokes are not answers to this message
  std::string result;
  if (kind == 1) BEEP_ERRO();
  if (kind == 1 || kind == 5 || kind == 9) {
    scr.cursor().visible = false;
    scr.rawKey();
  } else if (kind == 2) {
    scr.cursor().visible = false;
    for (;;) {
      Event e = scr.rawKey();
      if (e.key == key::Esc) { result = " "; break; }
      if (e.key > 32 && e.key < key::Special) {
        std::u32string ch(1, upperKey(e.key));
        if (toU32(a.choices).find(ch[0]) != std::u32string::npos) { result = toUtf8(ch); break; }
      }
    }
  } else if (kind == 4 && a.var) {
    std::vector<Get> gets(1);
    Get& g = gets[0];
    int used = tlen % std::max(width - 1, 1);
    g.row = row + lines - 1;
    g.col = col + (lines > 1 ? used : tlen);
    g.var = a.var;
    g.picture = a.picture.empty() ? "@KS" : a.picture;
    if (std::holds_alternative<std::string>(*a.var)) g.width = vw;
    if (std::holds_alternative<Decimal>(*a.var) && a.width > 0) g.intDigits = std::max(a.width - 3, 1);
    if (a.valid) {
      auto valid = a.valid;
      g.valid = [valid](Value& v) { return valid(v); };
    }
    bool esc = READ(gets) == ReadExit::Escaped;
    if (esc) blankOf(*a.var);
    if (a.escaped) *a.escaped = esc;
    result = valueText(*a.var);
  }
  scr.surface().restore(top, left, bottom, right, saved);
  scr.cursor() = savedCursor;
  return result;
}

}  // namespace tx::screen
