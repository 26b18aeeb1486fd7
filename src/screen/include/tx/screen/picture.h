// Pictures: how a value is shown on screen and in print, and how typed text is read back.
//
// A picture is an optional function part and an optional template: "@Ez 999,999,999.99",
// "@R 999.999.999-99", "@!", "99/99/9999". The function part starts with "@" and runs to the
// first blank; its letters (any case) are:
//   R  the template's literal characters are shown but are not part of the value
//   E  numbers show full stops between thousands and a decimal comma ("1.234,50")
//   Z  a zero number shows as blanks
//   S<n>  the entry field shows n characters and scrolls through the rest
//   K  typing a character first clears the entry field
//   !  letters are shown and taken in upper case
//   D  dates as dd/mm/yyyy (the only date form of this program)
//   B  numbers are shown left-aligned
// Template characters take one character of the value each:
//   9  a digit (numbers: also the sign)      #  a digit, blank or sign
//   !  any character, in upper case          X  any character
//   A  a letter                               N  a letter or digit
//   L  a logical as T/F                       Y  a logical as S/N
// In a number template "." marks the decimals and "," separates thousands (shown only when a
// digit stands to its left, blank otherwise); with E they show as "," and ".". Any other
// template character is a literal: with R it is inserted, without R it takes the place of
// the value's character at that position. A number too wide for its template shows as "*".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tx/store/record.h"

namespace tx::screen {

struct Picture {
  bool R = false, E = false, Z = false, K = false, upper = false, D = false, B = false;
  int scroll = 0;          // @S<n>
  std::u32string tmpl;     // template, may be empty
  static Picture parse(std::string_view picture);
  // Whether template character c takes a character of the value.
  static bool isSlot(char32_t c, bool numeric);
};

// Formats a value through a picture (TRANSFORM). Pure.
std::string TRANSFORM(const Value& v, std::string_view picture);
std::string formatNumber(const Decimal& d, std::string_view picture);
std::string formatText(std::string_view text, std::string_view picture);

// Reads an edited text back into a value of the same type as `like`: numbers by their digits,
// sign and decimal separator (comma with E); texts without the R literals; dates dd/mm/yyyy
// (nullopt for an impossible date); logicals S/Y/T as true.
std::optional<Value> pictureParse(std::string_view shown, std::string_view picture, const Value& like);

// VAL(): the number at the start of a text: blanks, sign, digits and one "." - it stops at
// the first other character ("12,5" -> 12).
Decimal VAL(std::string_view text);

// The clipboard conversions of the entry fields: text into a field of the type of `like`
// (text cut or padded to `width`; number by VAL; date dd/mm/yyyy; logical S/T) and a value
// into clipboard text.
Value clipboardToValue(std::string_view text, const Value& like, int width);
std::string valueToClipboard(const Value& v, std::string_view picture = "");

// OSC 52 sequence that places text on the terminal's clipboard.
std::string osc52(std::string_view utf8);
std::string base64(std::string_view bytes);

}  // namespace tx::screen
