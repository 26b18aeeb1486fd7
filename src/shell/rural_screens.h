// Internal: the form screens of the rural activity of an open return.
#pragma once

#include "tx/entry/open_return.h"

namespace tx::shell {

// Whether `page` (OPCIR_1) is one of the form screens below: 102 receipts and expenses, 103 and
// 203 the result in Brazil and abroad, 104 and 204 the herd.
bool ruralFormPage(int page);

// Runs that screen on the activity record (IMP15 work copy) of Brazil (1xx) or abroad (2xx)
// until a screen key, Tab, Shift+Tab or Esc, and returns that key.
int ruralScreen(entry::OpenReturn& ret, int page);

}  // namespace tx::shell
