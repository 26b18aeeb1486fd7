// Text helpers of fixed-width fields, names and folders: blank trimming, ASCII upper-casing,
// trailing slashes.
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

// The text without its leading and trailing blanks (the characters of `blanks`: a space, unless
// told otherwise, e.g. " \t" for values typed in the environment).
inline std::string trimBlanks(std::string_view s, std::string_view blanks = " ") {
  size_t b = s.find_first_not_of(blanks);
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(blanks) - b + 1));
}

// Upper-cases the ASCII letters of `s` in place (other bytes, accented letters included, kept).
inline void upperAsciiInPlace(std::string& s) {
  for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
}

// The text with ASCII letters upper-cased: table, field and file names, codes.
inline std::string upperAscii(std::string_view s) {
  std::string r(s);
  upperAsciiInPlace(r);
  return r;
}

// The folder without its trailing slashes ("/" stays "/").
inline std::string withoutSlash(std::string_view folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  return std::string(folder);
}

// The folder ending in exactly one slash (an empty folder stays empty: the current one).
inline std::string withSlash(std::string_view folder) {
  std::string f = withoutSlash(folder);
  if (!f.empty() && f != "/") f += '/';
  return f;
}

}  // namespace tx
