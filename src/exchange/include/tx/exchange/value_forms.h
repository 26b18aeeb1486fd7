// The value forms of the official program's document: amounts, integers, months, rates, texts
// folded to ASCII, CPF/CNPJ masks, dates and month names.
#pragma once

#include <string>
#include <string_view>

#include "tx/store/date.h"
#include "tx/store/decimal.h"

namespace tx::exchange {

// CONVNRO kinds.
enum class NumberForm {
  Amount,      // "1.234,50"; zero: empty
  Integer,     // "1.234"; zero: "0"
  Months,      // "12,0"; zero: "0"
  Plain,       // "1234"; zero: "0"
  Rate,        // "0,150000"; zero: empty
  Percentage,  // "100,000000"; zero: empty
};
std::string CONVNRO(Decimal value, NumberForm form);

// Any text made safe for an attribute of the document: code page 850 or UTF-8 letters folded
// to ASCII, every other byte outside printable ASCII (control characters included) a blank.
std::string plainAscii(std::string_view text);

// CONVCAR: the transliterated form (an empty text becomes one blank; trailing blanks cut;
// accents dropped; '"', '\'', '#' blanks, '&' "e", '<', '>', '_' "-").
std::string CONVCAR(std::string_view text);

// SEMPONTO: full stops, commas, slashes, backslashes and parentheses become blanks.
std::string SEMPONTO(std::string_view text);

// POEASPAS modes.
enum class TextForm { Stored, Transliterated, TwoDigits };
// Leading and trailing blanks removed; `dots` turns an empty text into "...".
std::string POEASPAS(std::string_view text, TextForm form, bool dots = false);

// "999.999.999-99"; an empty CPF gives "   .   .   -  ".
std::string cpfMask(std::string_view digits);
// "99.999.999/9999-99" (14 digits; others as stored).
std::string cnpjMask(std::string_view digits);
// A CPF (11 digits) or a CNPJ (14 digits) punctuated by its number of digits; as stored otherwise.
std::string documentMask(std::string_view text);
// "99999-999" from the digits of a postal code ("" when empty).
std::string cepMask(std::string_view text);
// "dd/mm/yyyy"; the empty date "  /  /    ".
std::string dateForm(Date d);
// "dd/mm/yyyy hh:mm:ss".
std::string dateTimeForm(Date d, long secondsOfDay);

// "janeiro" ... "dezembro" (no accents: "marco").
const char* monthElement(int month);
// "Janeiro" ... "Dezembro".
const char* monthName(int month);
// "jan", "fev", ... the first three letters of the month's name.
std::string monthShort(int month);

// The integer value of a numeric text as the old VAL did: leading blanks skipped, digits up to
// the first other character; 0 when none.
long long textValue(std::string_view text);
// Only the digits of a text.
std::string digitsOf(std::string_view text);

}  // namespace tx::exchange
