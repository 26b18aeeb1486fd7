// Internal: the form screens of an open return that show its computation (tax screen 7, balance
// screen 10, exempt and exclusive summaries of screen 3), and what they share.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tx/entry/open_return.h"
#include "tx/entry/pendency_open.h"
#include "tx/screen/get.h"
#include "tx/tax/calc.h"

namespace tx::shell {

// Each runs its screen until a screen key, Tab, Shift+Tab or Esc and returns that key.
int taxScreen(entry::OpenReturn& ret);                // screen 7
int balanceScreen(entry::OpenReturn& ret);            // screen 10
int summaryScreen(entry::OpenReturn& ret, int page);  // screen 3: 31 exempt, 32 exclusive

// The pendency check of the open return as it stands, with the program's computation settings:
// its notes left in the work copy (tx/entry/pendency_open.h); what it found in *found.
[[nodiscard]] Status checkOpenReturnNow(entry::OpenReturn& ret, entry::CheckOutcome* found = nullptr);

// The full computation of the open return as the batch `calc` runs it (the program folder's
// Selic table and dollar rate), its summary stored into the record variables.
tax::CalcResult recomputeOpenReturn(entry::OpenReturn& ret, const tax::CalcParams& params);

// One field of a form screen: the get (position, picture, variable) and what typing it does.
// `apply` stores the value and answers false, after its message, to keep the cursor there.
// `onEnter`, when set, runs when the field is left with Enter (a line that opens its details).
struct FormField {
  screen::Get get;
  std::function<bool(Value&)> apply;
  std::function<void()> onEnter;
};

// The keys that leave a form screen for the screen loop (Tab, Shift+Tab, PgUp, PgDn, F1-F12,
// Alt+F1/F2/F3/F7, Alt+X, Alt+Z) or for the frame (Alt+T leave, Alt+W save, Alt+H clock).
const std::vector<int>& formScreenKeys();

// Reads the fields one at a time from `first`, calling `redraw` after every value applied;
// Enter and Down go to the next field, Up to the previous one; past the last field the read goes
// back to the first one, or with `wrap` false ends with Enter.
// Returns the key that ended it (Esc, or one of `keys`), and in *at the field it ended in.
// `rebuild` set by an apply ends the read with key 0 so that the screen builds its fields again.
int readForm(std::vector<FormField>& fields, const std::vector<int>& keys, const std::function<void()>& redraw,
             bool& rebuild, size_t* at = nullptr, size_t first = 0, bool wrap = true);

// Writes text at grid (row, col) in the screen's text colour.
void say(int row, int col, const std::string& text);

}  // namespace tx::shell
