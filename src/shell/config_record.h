// Internal: writing the terminal's own CONFIG record.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "tx/store/table.h"
#include "tx/store/text.h"  // trimBlanks, withSlash, withoutSlash: the shell's callers use them

namespace tx::shell {

// Positions CONFIG (area 42, opened when needed) on this terminal's record, locks it (5 s), lets
// `write` set fields of a copy of the record and writes the copy whole (checked against the
// table first: a value that does not fit leaves the record as it was). False (already told to
// the operator) when it cannot.
bool writeTerminalConfig(const std::function<void(Record&)>& write);

// Tells the operator when a change of a locked record (`change`) or the unlock that writes it
// (`unlock`) failed; true when both went well.
bool confirmWrite(const Status& change, const Status& unlock);

}  // namespace tx::shell
