// Internal: the form pages of an open return (identification, departure, status fields).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tx/entry/open_return.h"
#include "tx/entry/screen_navigation.h"
#include "tx/entry/document_numbers.h"
#include "tx/entry/identification_rules.h"
#include "tx/entry/section_editor.h"
#include "tx/screen/get.h"

namespace tx::shell {

// GTELA for the form pages: the identification (61), the spouse (56), the final return of an
// estate (57), the departure (58) and the status fields
// of screen 11 (62, before its list of notices). Draws the page's frame, reads its fields into
// the return's record variables and says how it ended (the key in screen::vars().ULTTECLA).
// nullopt when `at` is not a form page, or when page 62's fields were passed to its list.
std::optional<entry::SectionExit> formPage(entry::OpenReturn& ret, entry::ScreenAt at);

// The spouse page (56) and the final-return page of an estate (57), in return_data_pages.cpp.
entry::SectionExit spousePage(entry::OpenReturn& ret);
entry::SectionExit estatePage(entry::OpenReturn& ret);

// What every form page is read with.
namespace form {
// The record variable `field` of `r`, edited in place (a blank text when the layout lacks it).
Value& var(Record& r, std::string_view field);
int widthOf(const Record& r, std::string_view field);
// A text value trimmed (upper-cased); other values give "".
std::string text(const Value& v);
std::string upperText(const Value& v);
// Shows a check's message (an error box when it refuses, a notice otherwise); its verdict. The
// document form also takes the checked value into `v`.
bool shown(const entry::FieldCheck& c);
bool shown(const entry::DocCheck& c, Value& v);
// Writes `s` at grid (row, col) in the screen's text colour, padded or cut to `width`.
void say(int row, int col, std::string_view s, int width);
// A field at grid (row, col) over `v`.
screen::Get field(int row, int col, Value& v, std::string picture, int width = 0);
// Reads the page until a key leaves it (the key in screen::vars().ULTTECLA); Alt+W and Alt+H
// run in the frame and the page goes on. `leaving`, when set, keeps the operator on the page
// while it refuses.
entry::SectionExit readPage(std::vector<screen::Get>& gets, const std::function<entry::FieldCheck()>& leaving = {});
}  // namespace form

}  // namespace tx::shell
