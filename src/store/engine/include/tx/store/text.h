// Text helpers of fixed-width fields and names: blank trimming, ASCII upper-casing.
#pragma once

#include <cctype>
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

// The text with ASCII letters upper-cased (other bytes, accented letters included, kept): table,
// field and file names.
inline std::string upperAscii(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = char(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

}  // namespace tx
