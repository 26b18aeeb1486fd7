// Internal: writing the terminal's own CONFIG record and small text helpers of the shell.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "tx/store/table.h"

namespace tx::shell {

// Positions CONFIG (area 42, opened when needed) on this terminal's record, locks it (5 s), lets
// `write` put the fields and unlocks. False (already told to the operator) when it cannot.
bool writeTerminalConfig(const std::function<void(Table&)>& write);

std::string trimmed(std::string_view s);
std::string withSlash(std::string folder);
std::string withoutSlash(std::string folder);

}  // namespace tx::shell
