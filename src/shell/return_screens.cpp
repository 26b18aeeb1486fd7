// What the form screens of a return share: recomputing the open return, reading their fields
// one at a time and writing their values.
#include "return_screens.h"

#include "tx/entry/open_return.h"
#include "tx/screen/colors.h"
#include "tx/screen/hot_keys.h"
#include "tx/screen/windows.h"

namespace tx::shell {

namespace key = screen::key;

tax::CalcResult recomputeOpenReturn(entry::OpenReturn& ret, const tax::CalcParams& params) {
  ReturnData data = entry::currentReturn(ret);
  tax::CalcResult r = tax::calculate(data, params);
  tax::writeTotals(r, ret.IMP01);
  tax::writeRegister(r, ret.IMP09);
  return r;
}

const std::vector<int>& formScreenKeys() {
  static const std::vector<int> keys = [] {
    std::vector<int> k{key::Tab, key::BackTab, key::Shift | key::Tab, key::PgUp, key::PgDn, key::altLetter(U'X'),
                       key::altLetter(U'Z'), key::altLetter(U'T'), key::altLetter(U'W'), key::altLetter(U'H')};
    for (int n = 1; n <= 12; ++n) k.push_back(key::F(n));
    for (int n : {1, 2, 3, 7}) k.push_back(key::Alt | key::F(n));
    return k;
  }();
  return keys;
}

int readForm(std::vector<FormField>& fields, const std::vector<int>& keys, const std::function<void()>& redraw,
             bool& rebuild, size_t* at, size_t first, bool wrap) {
  // The screen's keys are its own: no hot key of the frame runs under it.
  screen::HotKeysOff own;
  auto can = [&](size_t i) { return !fields[i].get.when || fields[i].get.when(); };
  std::vector<int> exits = keys;
  exits.push_back(key::Up);
  size_t i = first < fields.size() ? first : 0;
  size_t tried = 0;
  while (tried < fields.size() && !can(i)) {
    i = (i + 1) % fields.size();
    ++tried;
  }
  if (fields.empty() || tried == fields.size()) {
    // Nothing to type: the screen waits for a key that leaves it.
    for (;;) {
      screen::Event e = screen::display().inkey();
      if (e.key == key::Esc) return key::Esc;
      for (int k : keys)
        if (e.key == k) return k;
    }
  }
  for (;;) {
    if (at) *at = i;
    // Every field is shown with its value now; only field i is read.
    std::vector<screen::Get> all;
    for (size_t j = 0; j < fields.size(); ++j) {
      if (j != i && !can(j)) continue;
      all.push_back(fields[j].get);
      all.back().when = j == i ? std::function<bool()>() : std::function<bool()>([] { return false; });
      all.back().valid = {};
    }
    screen::ReadExit how = screen::READ(all, exits);
    if (how == screen::ReadExit::Escaped) return key::Esc;
    const int k = how == screen::ReadExit::Key ? screen::vars().ULTTECLA : key::Enter;
    Value& v = *fields[i].get.var;
    bool ok = !fields[i].apply || fields[i].apply(v);
    if (ok && k == key::Enter && fields[i].onEnter) fields[i].onEnter();
    redraw();
    if (rebuild) return 0;
    if (!ok) continue;  // the cursor stays in the field
    if (k != key::Enter && k != key::Up) return k;
    const size_t n = fields.size();
    if (!wrap && k == key::Enter) {
      size_t j = i + 1;
      while (j < n && !can(j)) ++j;
      if (j == n) return key::Enter;
    }
    for (size_t step = 1; step <= n; ++step) {
      size_t j = k == key::Up ? (i + n - step) % n : (i + step) % n;
      if (can(j)) {
        i = j;
        break;
      }
    }
  }
}

void say(int row, int col, const std::string& text) {
  screen::display().surface().write(row, col, text, uint8_t(screen::colors().COR_TEL1));
}

}  // namespace tx::shell
