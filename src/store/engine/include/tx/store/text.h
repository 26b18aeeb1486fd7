// Blank trimming of texts read from fixed-width fields.
#pragma once

#include <string>
#include <string_view>

namespace tx {

// The text without its trailing blanks.
inline std::string trimRight(std::string_view s) {
  size_t e = s.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

// The text without its leading and trailing blanks.
inline std::string trimBlanks(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

}  // namespace tx
