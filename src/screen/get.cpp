// Field entry: editing one field through its picture and reading a list of fields (READ).
#include <algorithm>
#include <memory>

#include "state.h"
#include "tx/screen/get.h"
#include "tx/screen/picture.h"

namespace tx::screen {

namespace {
State& st() { return display().state(); }

char32_t upperChar(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 32;
  if (c >= U'à' && c <= U'þ' && c != U'÷') return c - 32;
  return c;
}
bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool isLetter(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7); }

std::string setPart(const std::string& set, int n) {
  size_t start = 0;
  for (int i = 0; i < n; ++i) {
    start = set.find(',', start);
    if (start == std::string::npos) return "";
    ++start;
  }
  return set.substr(start, set.find(',', start) - start);
}
uint8_t activeAttr() { return attrOf(setPart(colors().current, 1)); }
uint8_t inactiveAttr() {
  std::string p = setPart(colors().current, 4);
  return attrOf(p.empty() ? setPart(colors().current, 0) : p);
}

enum class Leave { Next, Prev, End, Esc, Key };

// One field being edited: its template, the edit buffer and the cursor.
struct Editor {
  Get& g;
  Picture pic;
  std::u32string tmpl, buf;
  std::vector<size_t> slots;  // buffer positions that take characters
  bool numeric = false, isDate = false, isBool = false;
  size_t pos = 0;             // index into slots; slots.size() = after the field
  bool first = true, insert = false;
  size_t offset = 0;
  int view = 0;

  explicit Editor(Get& get) : g(get), pic(Picture::parse(get.picture)) {
    const Value& v = *g.var;
    numeric = std::holds_alternative<Decimal>(v);
    isDate = std::holds_alternative<Date>(v);
    isBool = std::holds_alternative<bool>(v);
    if (!pic.tmpl.empty() && !isDate) tmpl = pic.tmpl;
    else if (numeric) {
      int ints = g.intDigits > 0 ? g.intDigits : 10;
      tmpl = std::u32string(size_t(ints), U'9');
      if (g.decimals > 0) tmpl += U"." + std::u32string(size_t(g.decimals), U'9');
    } else if (isDate) tmpl = U"99/99/9999";
    else if (isBool) tmpl = U"Y";
    else {
      int w = g.width > 0 ? g.width : std::max<int>(int(toU32(std::get<std::string>(v)).size()), 1);
      tmpl = std::u32string(size_t(w), pic.upper ? U'!' : U'X');
    }
    for (size_t i = 0; i < tmpl.size(); ++i)
      if (Picture::isSlot(tmpl[i], numeric)) slots.push_back(i);
    load();
    view = (pic.scroll > 0 && size_t(pic.scroll) < buf.size()) ? pic.scroll : int(buf.size());
  }

  std::string editPicture() const {
    std::string f = "@";
    if (pic.R) f += "R";
    if (pic.E) f += "E";
    if (pic.upper) f += "!";
    return f + " " + toUtf8(tmpl);
  }
  std::string showPicture() const {
    std::string f = "@";
    if (pic.R) f += "R";
    if (pic.E) f += "E";
    if (pic.Z) f += "Z";
    if (pic.B) f += "B";
    if (pic.upper) f += "!";
    return f + " " + toUtf8(tmpl);
  }

  void load() {
    const Value& v = *g.var;
    std::string s;
    if (numeric) s = formatNumber(std::get<Decimal>(v), editPicture());
    else if (isDate) s = std::get<Date>(v).shown();
    else if (isBool) s = std::get<bool>(v) ? "S" : "N";
    else s = formatText(std::get<std::string>(v), editPicture());
    buf = toU32(s);
    buf.resize(tmpl.size(), U' ');
  }

  std::optional<Value> value() const { return pictureParse(toUtf8(buf), editPicture(), *g.var); }

  size_t at() const { return pos < slots.size() ? slots[pos] : tmpl.size(); }

  bool accept(char32_t& c, char32_t t) const {
    if (numeric) return isDigit(c) || c == U'-' || c == U' ';
    switch (t) {
      case U'9': if (!(isDigit(c) || c == U'-' || c == U'+')) return false; break;
      case U'#': if (!(isDigit(c) || c == U' ' || c == U'-' || c == U'+')) return false; break;
      case U'A': case U'a': if (!isLetter(c) && c != U' ') return false; break;
      case U'N': case U'n': if (!isLetter(c) && !isDigit(c) && c != U' ') return false; break;
      case U'L': case U'l': case U'Y': case U'y': {
        char32_t u = upperChar(c);
        if (u != U'S' && u != U'N' && u != U'T' && u != U'F' && u != U'Y') return false;
        c = (u == U'S' || u == U'T' || u == U'Y') ? U'S' : U'N';
        return true;
      }
      default: break;
    }
    if (t == U'!' || pic.upper) c = upperChar(c);
    return true;
  }

  void clearAll() {
    for (size_t i = 0; i < buf.size(); ++i)
      if (Picture::isSlot(tmpl[i], numeric) || (numeric && tmpl[i] == U',')) buf[i] = U' ';
    pos = 0;
  }

  void deleteAt(size_t k) {
    if (k >= slots.size()) return;
    for (size_t j = k; j + 1 < slots.size(); ++j) buf[slots[j]] = buf[slots[j + 1]];
    buf[slots.back()] = U' ';
  }

  void decimalPoint() {
    size_t dp = tmpl.find(U'.');
    if (dp == std::u32string::npos) return;
    std::u32string digits;
    std::vector<size_t> intSlots;
    for (size_t s : slots)
      if (s < dp) {
        intSlots.push_back(s);
        if (buf[s] != U' ') digits += buf[s];
      }
    for (size_t s : intSlots) buf[s] = U' ';
    for (size_t i = 0; i < digits.size() && i < intSlots.size(); ++i)
      buf[intSlots[intSlots.size() - 1 - i]] = digits[digits.size() - 1 - i];
    for (size_t i = 0; i < tmpl.size(); ++i)
      if (tmpl[i] == U',' && i < dp) buf[i] = U' ';
    pos = 0;
    while (pos < slots.size() && slots[pos] < dp) ++pos;
  }

  void type(char32_t c) {
    char32_t decKey = pic.E ? U',' : U'.';
    if (numeric && (c == decKey)) {
      if (first) { first = false; }
      decimalPoint();
      return;
    }
    if (numeric && (c == U'.' || c == U',')) return;
    if (pos >= slots.size()) { display().bell(); return; }
    char32_t ch = c;
    if (!accept(ch, tmpl[slots[pos]])) { display().bell(); return; }
    if (first && (pic.K || (numeric && pos == 0))) clearAll();
    first = false;
    if (insert) {
      for (size_t j = slots.size() - 1; j > pos; --j) buf[slots[j]] = buf[slots[j - 1]];
    }
    buf[slots[pos]] = ch;
    ++pos;
  }

  size_t endPos() const {
    size_t last = 0;
    for (size_t k = 0; k < slots.size(); ++k)
      if (buf[slots[k]] != U' ') last = k + 1;
    return std::min(last, slots.empty() ? 0 : slots.size() - (numeric ? 0 : 0));
  }

  void wordRight() {
    while (pos < slots.size() && buf[slots[pos]] != U' ') ++pos;
    while (pos < slots.size() && buf[slots[pos]] == U' ') ++pos;
    if (pos >= slots.size() && !slots.empty()) pos = slots.size() - 1;
  }
  void wordLeft() {
    if (pos > 0) --pos;
    while (pos > 0 && buf[slots[pos]] == U' ') --pos;
    while (pos > 0 && buf[slots[pos - 1]] != U' ') --pos;
  }

  void paste(std::string_view text) {
    int width = int(slots.size());
    if (text.empty()) return;
    Value v = clipboardToValue(text, *g.var, width);
    *g.var = v;
    load();
    first = false;
    pos = 0;
  }

  void draw(uint8_t attr) {
    size_t p = at();
    if (p < offset) offset = p;
    if (p >= offset + size_t(view)) offset = p - size_t(view) + (p == buf.size() ? 0 : 1);
    if (p == buf.size() && size_t(view) < buf.size()) offset = buf.size() - size_t(view);
    Surface& s = display().surface();
    for (int i = 0; i < view; ++i) {
      size_t k = offset + size_t(i);
      char32_t ch = k < buf.size() ? buf[k] : U' ';
      if (g.masked && ch != U' ') ch = U'*';
      s.put(g.row, g.col + i, ch, attr);
    }
    Cursor& c = display().cursor();
    c.row = g.row;
    c.col = g.col + int(std::min(p - offset, size_t(view)));
    c.visible = true;
  }

  Leave run(const std::vector<int>& exitKeys) {
    uint8_t attr = activeAttr();
    State& state = st();
    state.pasteIntoActive = [this](std::string_view t) { paste(t); };
    state.copyActive = [this]() {
      if (g.masked) return std::string();  // a secret never reaches the clipboard
      if (auto v = value()) *g.var = *v;
      return valueToClipboard(*g.var, showPicture());
    };
    Leave result;
    for (;;) {
      draw(attr);
      Event e = display().inkey();
      int k = e.key;
      if (std::find(exitKeys.begin(), exitKeys.end(), k) != exitKeys.end()) { result = Leave::Key; break; }
      if (k == key::Enter || k == key::Tab || k == key::Down) { result = Leave::Next; break; }
      if (k == key::Up || k == key::BackTab) { result = Leave::Prev; break; }
      if (k == key::PgDn || k == key::PgUp || k == key::CtrlW) { result = Leave::End; break; }
      if (k == key::Esc) { result = Leave::Esc; break; }
      switch (k) {
        case key::Left: if (pos > 0) --pos; break;
        case key::Right: if (pos < slots.size()) ++pos; break;
        case key::Home: pos = 0; break;
        case key::End: pos = endPos(); break;
        case key::Ctrl | key::Left: wordLeft(); break;
        case key::Ctrl | key::Right: wordRight(); break;
        case key::Backspace: if (pos > 0) { --pos; deleteAt(pos); } first = false; break;
        case key::Del: deleteAt(pos); first = false; break;
        case key::Ins: insert = !insert; break;
        case key::CtrlY: for (size_t j = pos; j < slots.size(); ++j) buf[slots[j]] = U' '; first = false; break;
        case key::CtrlT: {
          size_t n = 0;
          while (pos + n < slots.size() && buf[slots[pos + n]] != U' ') ++n;
          while (pos + n < slots.size() && buf[slots[pos + n]] == U' ') ++n;
          for (size_t j = 0; j < n; ++j) deleteAt(pos);
          first = false;
          break;
        }
        case key::CtrlV: paste(display().clipboard()); break;
        case key::Paste: paste(e.text); break;
        case key::CtrlC: if (!g.masked) display().setClipboard(state.copyActive()); break;
        case key::Mouse:
          if (e.row == g.row && e.col >= g.col && e.col < g.col + view) {
            size_t target = offset + size_t(e.col - g.col);
            pos = 0;
            while (pos < slots.size() && slots[pos] < target) ++pos;
          }
          break;
        default:
          if (k >= 32 && k < key::Special) type(char32_t(k));
      }
    }
    state.pasteIntoActive = nullptr;
    state.copyActive = nullptr;
    return result;
  }
};

void showInactive(Get& g) {
  std::string s = getDisplay(g);
  display().surface().write(g.row, g.col, s, inactiveAttr());
}
}  // namespace

std::string getDisplay(const Get& g) {
  Editor ed(const_cast<Get&>(g));
  std::u32string s = toU32(TRANSFORM(*g.var, ed.showPicture()));
  if (ed.isDate) s = toU32(std::get<Date>(*g.var).shown());
  if (std::holds_alternative<bool>(*g.var)) s = std::get<bool>(*g.var) ? U"S" : U"N";
  s.resize(std::max<size_t>(ed.buf.size(), s.size()), U' ');
  if (ed.view < int(s.size())) s.resize(size_t(ed.view));
  if (g.masked) {
    const bool blank = std::holds_alternative<std::string>(*g.var) &&
                       std::get<std::string>(*g.var).find_first_not_of(' ') == std::string::npos;
    for (char32_t& c : s) c = blank || c == U' ' ? U' ' : U'*';
  }
  return toUtf8(s);
}

Get* activeGet() { return st().activeGet; }

void LGETCLIPBOARD() {
  if (st().pasteIntoActive) st().pasteIntoActive(display().clipboard());
}

void LSETCLIPBOARD(const std::string* value) {
  if (value) display().setClipboard(*value);
  else if (st().copyActive) display().setClipboard(st().copyActive());
}

ReadExit READ(std::vector<Get>& gets, const std::vector<int>& exitKeys) {
  if (gets.empty()) return ReadExit::Saved;
  State& state = st();
  for (auto& g : gets) showInactive(g);
  auto can = [&](size_t i) { return !gets[i].when || gets[i].when(); };
  size_t i = 0;
  while (i < gets.size() && !can(i)) ++i;
  if (i == gets.size()) return ReadExit::Saved;
  LDialog* d = activeDialog();
  ++d->activeFields;
  Get* previous = state.activeGet;
  ReadExit exit = ReadExit::Saved;
  std::unique_ptr<Editor> ed;
  size_t editing = gets.size();
  for (;;) {
    Get& g = gets[i];
    state.activeGet = &g;
    // A field that is entered again after its error keeps what was typed and the cursor.
    if (!ed || editing != i) ed = std::make_unique<Editor>(g);
    editing = i;
    Leave l = ed->run(exitKeys);
    if (l == Leave::Esc) { showInactive(g); exit = ReadExit::Escaped; break; }
    auto v = ed->value();
    if (!v) {
      AVISOSN(std::holds_alternative<Date>(*g.var) ? "Data inválida" : "Valor inválido", 8);
      continue;  // the cursor stays in the field
    }
    *g.var = *v;
    showInactive(g);
    if (l == Leave::Key) { exit = ReadExit::Key; break; }
    if (g.valid && !g.valid(*g.var)) {
      showInactive(g);
      ed->load();  // the check may have changed the value
      continue;
    }
    if (l == Leave::End) break;
    ed.reset();
    if (l == Leave::Next) {
      size_t j = i + 1;
      while (j < gets.size() && !can(j)) ++j;
      if (j == gets.size()) break;
      i = j;
    } else {
      size_t j = i;
      while (j > 0) {
        --j;
        if (can(j)) { i = j; break; }
      }
    }
  }
  state.activeGet = previous;
  --d->activeFields;
  display().cursor().visible = false;
  return exit;
}

}  // namespace tx::screen
