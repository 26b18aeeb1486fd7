// Text conversion between code page 850 (tables, print files) and UTF-8 (terminal, outside files).
#pragma once

#include <string>
#include <string_view>

namespace tx {

// Code page 850 bytes to UTF-8. Every byte has a character, so this never fails.
std::string cp850ToUtf8(std::string_view cp850);

// UTF-8 to code page 850. Characters that code page 850 lacks become '?'; malformed UTF-8
// bytes are taken as Windows-1252 characters (the usual origin of such text).
std::string utf8ToCp850(std::string_view utf8);

// Number of characters (code points) in a UTF-8 text.
size_t utf8Length(std::string_view utf8);

// The first `chars` characters of a UTF-8 text, padded with blanks to exactly `chars`.
std::string utf8PadRight(std::string_view utf8, size_t chars);

}  // namespace tx
