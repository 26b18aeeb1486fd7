// The foreign currencies an alienation of currency in cash may name, with the code the official
// program knows each one by, in the order the entry list numbers them (01 to 47).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tx::gains {

struct Currency {
  const char* name;  // as typed in the description of the alienation
  const char* code;  // `moeda` of the export document
};

const std::vector<Currency>& currencies();

// The code of a currency by its name (case and surrounding blanks ignored); "" when unknown.
std::string currencyCode(std::string_view name);

}  // namespace tx::gains
