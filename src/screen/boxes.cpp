// Modal boxes: the question and notice box AVISOSN, the alert window MSGALERT and their layout.
#include <algorithm>

#include "state.h"
#include "tx/store/codepage.h"
#include "tx/store/text.h"

namespace tx::screen {

namespace {
size_t len(std::string_view s) { return toU32(s).size(); }

char32_t upper(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 32;
  if (c >= U'à' && c <= U'þ' && c != U'÷') return c - 32;
  return c;
}
}  // namespace

void drawFrame(Surface& s, int top, int left, int bottom, int right, uint8_t attr, std::string_view title) {
  for (int c = left + 1; c < right; ++c) { s.put(top, c, U'─', attr); s.put(bottom, c, U'─', attr); }
  for (int r = top + 1; r < bottom; ++r) { s.put(r, left, U'│', attr); s.put(r, right, U'│', attr); }
  s.put(top, left, U'┌', attr); s.put(top, right, U'┐', attr);
  s.put(bottom, left, U'└', attr); s.put(bottom, right, U'┘', attr);
  if (!title.empty()) {
    std::u32string t = toU32(std::string(" ") + std::string(title) + " ");
    int room = right - left - 1;
    if (int(t.size()) > room) t = t.substr(0, size_t(std::max(room, 0)));
    int c = left + 1 + (room - int(t.size())) / 2;
    for (char32_t ch : t) s.put(top, c++, ch, attr);
  }
}

std::vector<std::string> wrapLine(std::string_view line, size_t width) {
  std::vector<std::string> out;
  std::u32string t = toU32(line);
  if (width == 0) width = 1;
  while (t.size() > width) {
    size_t cut = t.rfind(U' ', width);
    if (cut == std::u32string::npos || cut == 0) cut = width;
    out.push_back(toUtf8(t.substr(0, cut)));
    t = t.substr(cut);
    if (!t.empty() && t[0] == U' ') t.erase(0, 1);
  }
  out.push_back(toUtf8(t));
  return out;
}

std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> out;
  std::string cur;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') continue;
    if (text[i] == '\n') { out.push_back(cur); cur.clear(); continue; }
    cur += text[i];
  }
  out.push_back(cur);
  return out;
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string s;
  for (size_t i = 0; i < lines.size(); ++i) s += (i ? "\r\n" : "") + lines[i];
  return s;
}

std::string buttonCaption(std::string_view caption) {
  size_t n = len(caption);
  bool blanks = !caption.empty() && (caption.front() == ' ' || caption.back() == ' ');
  if (n >= 10 || blanks) return std::string(caption);
  size_t leftPad = (10 - n) / 2;
  return std::string(leftPad, ' ') + std::string(caption) + std::string(10 - n - leftPad, ' ');
}

AlertLayout alertLayout(const std::vector<std::string>& lines, const std::vector<std::string>& buttons,
                        std::string_view title) {
  AlertLayout a;
  a.lines = lines;
  int rowW = 0;
  for (const auto& b : buttons) {
    a.captions.push_back(buttonCaption(b));
    rowW += int(len(a.captions.back())) + 2;
  }
  int longest = 0;
  for (const auto& l : lines) longest = std::max(longest, int(len(l)));
  int nvis = std::min(int(lines.size()), 16);
  int inner = std::min(std::max({rowW, longest, int(len(title))}) + 3, kCols - 4);
  // The buttons stand one blank apart; where they decide the width, one more column when needed
  // puts them exactly in the middle.
  int shownW = rowW + std::max(int(buttons.size()) - 1, 0);
  if (rowW >= std::max(longest, int(len(title))) && (inner - shownW) % 2 != 0 && inner < kCols - 4) ++inner;
  int height = nvis + 4;
  int width = inner + 2;
  a.top = (kRows - height) / 2;
  a.left = (kCols - width) / 2;
  a.bottom = a.top + nvis + 3;
  a.right = a.left + inner + 1;
  a.textRows = nvis;
  int row = a.bottom - 1;
  int start = std::max(a.left + 1 + (inner - shownW) / 2, a.left + 1);
  int col = start;
  for (const auto& c : a.captions) {
    int w = int(len(c)) + 2;
    if (col != start && col + w - 1 > a.right - 1) { row += 2; col = start; }
    a.buttons.push_back({row, col});
    col += w + 1;
  }
  return a;
}

namespace {
// Draws the box and waits; returns the 1-based button chosen or 0 (Esc).
int runBox(const AlertLayout& a, std::string_view title, uint8_t attr, bool escAllowed) {
  Screen& scr = display();
  Surface& s = scr.surface();
  State& stt = scr.state();
  int bottomSaved = a.bottom;
  for (const auto& b : a.buttons) bottomSaved = std::max(bottomSaved, b.row);
  auto saved = s.save(a.top, a.left, bottomSaved, a.right);
  Cursor savedCursor = scr.cursor();
  bool savedHot = stt.hotKeysOff;
  stt.hotKeysOff = true;  // hot keys are off while a box waits
  uint8_t sel = uint8_t(stt.colors.COR_ESCOL);
  int textWidth = a.right - a.left - 3;
  std::vector<std::string> shown;
  for (const auto& l : a.lines)
    for (auto& w : wrapLine(l, size_t(std::max(textWidth, 1)))) shown.push_back(w);
  int first = 0, focus = 0;
  int maxFirst = std::max(0, int(shown.size()) - std::max(a.textRows, 1));
  int result = -1;
  while (result < 0) {
    s.fill(a.top, a.left, a.bottom, a.right, U' ', attr);
    drawFrame(s, a.top, a.left, a.bottom, a.right, attr, title);
    for (int r = 0; r < a.textRows && first + r < int(shown.size()); ++r)
      s.write(a.top + 1 + r, a.left + 2, shown[size_t(first + r)], attr);
    if (first > 0) s.put(a.top + 1, a.right, U'↑', attr);
    if (first < maxFirst) s.put(a.top + a.textRows, a.right, U'↓', attr);
    for (size_t i = 0; i < a.captions.size(); ++i) {
      uint8_t at = int(i) == focus ? sel : attr;
      int c = s.write(a.buttons[i].row, a.buttons[i].col, "[", at);
      c = s.write(a.buttons[i].row, c, a.captions[i], at);
      s.write(a.buttons[i].row, c, "]", at);
    }
    scr.cursor().visible = false;
    Event e = scr.rawKey();
    int n = int(a.captions.size());
    switch (e.key) {
      case key::Enter: result = n ? focus + 1 : 0; break;
      case key::Esc: if (escAllowed) result = 0; break;
      case key::Right: case key::Tab: focus = (focus + 1) % std::max(n, 1); break;
      case key::Left: case key::BackTab: focus = (focus + n - 1) % std::max(n, 1); break;
      case key::Up: first = std::max(first - 1, 0); break;
      case key::Down: first = std::min(first + 1, maxFirst); break;
      case key::PgUp: first = std::max(first - std::max(a.textRows, 1), 0); break;
      case key::PgDn: first = std::min(first + std::max(a.textRows, 1), maxFirst); break;
      case key::Home: first = 0; break;
      case key::End: first = maxFirst; break;
      case key::Mouse:
        for (size_t i = 0; i < a.captions.size(); ++i)
          if (e.row == a.buttons[i].row && e.col >= a.buttons[i].col &&
              e.col < a.buttons[i].col + int(len(a.captions[i])) + 2)
            result = int(i) + 1;
        break;
      default:
        if (e.key > 32 && e.key < key::Special) {
          char32_t k = upper(char32_t(e.key));
          for (size_t i = 0; i < a.captions.size(); ++i) {
            std::u32string c = toU32(trimBlanks(a.captions[i]));
            if (!c.empty() && upper(c[0]) == k) { result = int(i) + 1; break; }
          }
        }
    }
  }
  s.restore(a.top, a.left, bottomSaved, a.right, saved);
  scr.cursor() = savedCursor;
  stt.hotKeysOff = savedHot;
  return result;
}

std::vector<std::string> splitSemicolons(std::string_view text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t p = text.find(';', start);
    out.emplace_back(text.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start));
    if (p == std::string_view::npos) break;
    start = p + 1;
  }
  return out;
}
}  // namespace

int MSGALERT(const std::vector<std::string>& lines, const std::vector<std::string>& buttons,
             std::string_view colour, std::string_view title, bool escAllowed) {
  AlertLayout a = alertLayout(lines, buttons, title);
  uint8_t attr = colour.empty() ? uint8_t(colors().COR_HELP) : attrOf(colour);
  return runBox(a, title, attr, escAllowed);
}

int MSGALERT(std::string_view text, const std::vector<std::string>& buttons, std::string_view colour,
             std::string_view title, bool escAllowed) {
  return MSGALERT(splitSemicolons(text), buttons, colour, title, escAllowed);
}

std::string AVISOSN(const std::vector<std::string>& lines, int box, const std::vector<std::string>& buttons,
                    std::string_view title) {
  std::string t = !title.empty() ? std::string(title) : box == 8 ? "ERRO" : "Aviso";
  ColorSettings& c = colors();
  switch (box) {
    case 4: {
      int r = MSGALERT(lines, {"Sim", "Não", "Fim"}, c.COR_ENCH_C, t);
      return r == 1 ? "S" : r == 3 ? "F" : "N";
    }
    case 5: return std::to_string(MSGALERT(lines, {"1", "2", "3"}, c.COR_CLI_HE, t));
    case 6: return std::to_string(MSGALERT(lines, buttons, c.COR_CLI_HE, t));
    case 7: return std::to_string(MSGALERT(lines, {"1", "2", "3", "4", "5", "6"}, c.COR_CLI_HE, t));
    default: break;
  }
  // The message boxes: lines wrapped to the screen, one of the standard button sets.
  std::vector<std::string> wrapped;
  for (const auto& l : lines)
    for (const auto& piece : splitLines(l))
      for (auto& w : wrapLine(piece, kCols - 8)) wrapped.push_back(w);
  std::vector<std::string> caps;
  if (box == 2) caps = {"Sim", "Não"};
  else if (box == 3) caps = {"Sim", "Não", "Cancelar"};
  else caps = {"OK"};
  AlertLayout a = alertLayout(wrapped, caps, t);
  uint8_t attr = box == 8 ? uint8_t(0x4F) : attrOf(c.COR_CLI_HE);
  int r = runBox(a, t, attr, true);
  switch (box) {
    case 1: return "N";
    case 2: return r == 1 ? "S" : "N";
    case 3: return r == 1 ? "S" : r == 2 ? "N" : "I";
    default: return "";
  }
}

std::string AVISOSN(std::string_view text, int box, const std::vector<std::string>& buttons, std::string_view title) {
  return AVISOSN(splitLines(text), box, buttons, title);
}

std::string OKEI(int box) { return AVISOSN("Confirma os dados ?", box); }

void diagnostic(std::string_view text) { AVISOSN(text, 0, {}, "LWVW"); }

}  // namespace tx::screen
