// Key codes: canonical Alt+letter form and readable key names.
#include <cctype>
#include "tx/screen/screen.h"

namespace tx::screen::key {

int altLetter(char32_t c) {
  if (c >= U'A' && c <= U'Z') c = c - U'A' + U'a';
  return Alt | int(c);
}

char32_t letterOfAlt(int k) {
  if (!(k & Alt) || (k & (Ctrl | Shift))) return 0;
  int c = k & ~Alt;
  if (c >= 'a' && c <= 'z') return char32_t(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return char32_t(c);
  if (c >= '0' && c <= '9') return char32_t(c);
  return 0;
}

std::string name(int k) {
  std::string pre;
  if (k & Ctrl) pre += "Ctrl+";
  if (k & Alt) pre += "Alt+";
  if (k & Shift) pre += "Shift+";
  int b = k & ~(Ctrl | Alt | Shift);
  static const char* specials[] = {"", "Up", "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn",
                                   "Ins", "Del", "Shift+Tab"};
  if (b >= F1 && b < F1 + 12) return pre + "F" + std::to_string(b - F1 + 1);
  if (b > Special && b <= BackTab) return pre + specials[b - Special];
  if (b == Mouse) return pre + "Mouse";
  if (b == Paste) return pre + "Paste";
  if (b == Resize) return pre + "Resize";
  if (b == Tick) return pre + "Tick";
  if (b == Action) return pre + "Action";
  if (b == Enter) return pre + "Enter";
  if (b == Esc) return pre + "Esc";
  if (b == Tab) return pre + "Tab";
  if (b == Backspace) return pre + "Backspace";
  if (b > 0 && b < 27) return pre + "Ctrl+" + char('A' + b - 1);
  return pre + toUtf8(char32_t(b));
}

}  // namespace tx::screen::key
