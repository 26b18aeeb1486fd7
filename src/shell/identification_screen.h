// Internal: the form pages of an open return (identification, departure, status fields).
#pragma once

#include <optional>

#include "tx/entry/open_return.h"
#include "tx/entry/screen_navigation.h"
#include "tx/entry/section_editor.h"

namespace tx::shell {

// GTELA for the form pages: the identification (61), the departure (58) and the status fields
// of screen 11 (62, before its list of notices). Draws the page's frame, reads its fields into
// the return's record variables and says how it ended (the key in screen::vars().ULTTECLA).
// nullopt when `at` is not a form page, or when page 62's fields were passed to its list.
std::optional<entry::SectionExit> formPage(entry::OpenReturn& ret, entry::ScreenAt at);

}  // namespace tx::shell
