// The batch interchange format of returns: "tx2022-return/1" JSON documents.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tx/store/date.h"
#include "tx/store/return_data.h"

namespace tx::exchange {

inline constexpr const char* kReturnFormat = "tx2022-return/1";

// One return read from a document, or why it cannot be taken.
struct ParsedReturn {
  ReturnData data;
  std::string error;  // empty when the return is good; else names the first bad value
  bool ok() const { return error.empty(); }
};

// Reads one return object, a JSON array of them, or JSON Lines. Numbers are read from their
// text exactly (never through a binary float). Fields left out are blank, except in the
// register (IMP09) and totals (IMP01) records, which start from a blank return; a return
// without those records gets them. When the document itself is not JSON, the result holds one
// entry with the error.
std::vector<ParsedReturn> parseReturns(std::string_view text, const Clock& clock);

// Writes a return as one JSON object on one line: the fields that are not blank (and, in IMP09
// and IMP01, those that differ from a blank return's), in layout order; numbers with their
// field's decimals.
std::string writeReturn(const ReturnData& data, const Clock& clock);

// Dates as the batch format writes them: "YYYY-MM-DD", "" for the empty date.
std::string isoDate(Date d);
// A "YYYY-MM-DD" date; nullopt when the text is not one (the empty text included).
std::optional<Date> dateFromIso(std::string_view text);

// JSON text of a string (quoted and escaped).
std::string jsonString(std::string_view utf8);

}  // namespace tx::exchange
