// The value forms of the official program's document.
#include "tx/exchange/value_forms.h"

#include <cstdio>

#include "tx/store/char_folding.h"
#include "tx/store/text.h"

namespace tx::exchange {
namespace {

// Integer digits grouped by full stops: "1234567" -> "1.234.567".
std::string grouped(std::string digits) {
  std::string out;
  int n = int(digits.size());
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += '.';
    out += digits[i];
  }
  return out;
}

// The value rounded to `decimals` places as "[-]int,frac" with the integer part grouped or not.
std::string withComma(Decimal v, int decimals, bool group) {
  std::string s = v.round(decimals).toString(decimals);  // "-1234.50"
  bool negative = !s.empty() && s[0] == '-';
  if (negative) s.erase(0, 1);
  std::string ip = s, fp;
  if (size_t dot = s.find('.'); dot != std::string::npos) {
    ip = s.substr(0, dot);
    fp = s.substr(dot + 1);
  }
  std::string out = (negative ? "-" : "") + (group ? grouped(ip) : ip);
  if (decimals > 0) out += "," + fp;
  return out;
}

const char* const kMonths[12] = {"janeiro",  "fevereiro", "marco",    "abril",
                                 "maio",     "junho",     "julho",    "agosto",
                                 "setembro", "outubro",   "novembro", "dezembro"};
const char* const kMonthNames[12] = {"Janeiro",  "Fevereiro", "Marco",    "Abril",
                                     "Maio",     "Junho",     "Julho",    "Agosto",
                                     "Setembro", "Outubro",   "Novembro", "Dezembro"};

}  // namespace

std::string CONVNRO(Decimal value, NumberForm form) {
  switch (form) {
    case NumberForm::Amount:
      return value.round(2).isZero() ? std::string() : withComma(value, 2, true);
    case NumberForm::Integer:
      return value.round(0).isZero() ? std::string("0") : withComma(value, 0, true);
    case NumberForm::Months:
      return value.round(1).isZero() ? std::string("0") : withComma(value, 1, false);
    case NumberForm::Plain:
      return value.round(0).isZero() ? std::string("0") : withComma(value, 0, false);
    case NumberForm::Rate:
    case NumberForm::Percentage:
      return value.round(6).isZero() ? std::string() : withComma(value, 6, false);
  }
  return {};
}

std::string plainAscii(std::string_view text) {
  // Printable ASCII stays as it is (the XML writer escapes it); runs of other bytes are folded
  // by the character-folding table; control characters become blanks.
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = i;
    while (j < text.size() && static_cast<unsigned char>(text[j]) >= 0x80) ++j;
    if (j > i) {
      out += foldToAscii(text.substr(i, j - i));
      i = j;
      continue;
    }
    unsigned char c = static_cast<unsigned char>(text[i++]);
    out += c < 0x20 || c == 0x7F ? ' ' : char(c);
  }
  for (auto& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = ' ';
  return out;
}

std::string CONVCAR(std::string_view text) {
  if (text.empty()) return " ";
  std::string s = foldToAscii(trimRight(text));
  for (auto& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = ' ';
  return s;
}

std::string SEMPONTO(std::string_view text) {
  std::string s(text);
  for (auto& c : s)
    if (c == '.' || c == ',' || c == '/' || c == '\\' || c == '(' || c == ')') c = ' ';
  return s;
}

std::string POEASPAS(std::string_view text, TextForm form, bool dots) {
  std::string s = trimBlanks(text);
  if (form == TextForm::Transliterated && !s.empty()) s = trimBlanks(CONVCAR(s));
  if (form == TextForm::TwoDigits && !s.empty() &&
      s.find_first_not_of("0123456789") == std::string::npos && textValue(s) < 10)
    s = "0" + std::to_string(textValue(s));
  if (s.empty() && dots) s = "...";
  return plainAscii(s);
}

std::string digitsOf(std::string_view text) {
  std::string d;
  for (char c : text)
    if (c >= '0' && c <= '9') d += c;
  return d;
}

long long textValue(std::string_view text) {
  size_t i = text.find_first_not_of(' ');
  long long v = 0;
  for (; i != std::string_view::npos && i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (v > 100000000000000LL) break;
    v = v * 10 + (text[i] - '0');
  }
  return v;
}

std::string cpfMask(std::string_view digits) {
  std::string d = trimBlanks(digits);
  if (d.empty()) return "   .   .   -  ";
  if (d.size() != 11) return plainAscii(d);
  return d.substr(0, 3) + "." + d.substr(3, 3) + "." + d.substr(6, 3) + "-" + d.substr(9, 2);
}

std::string cnpjMask(std::string_view digits) {
  std::string d = trimBlanks(digits);
  if (d.empty()) return "  .   .   /    -  ";
  if (d.size() != 14) return plainAscii(d);
  return d.substr(0, 2) + "." + d.substr(2, 3) + "." + d.substr(5, 3) + "/" + d.substr(8, 4) + "-" +
         d.substr(12, 2);
}

std::string documentMask(std::string_view text) {
  std::string d = digitsOf(text);
  if (d.size() == 11) return cpfMask(d);
  if (d.size() == 14) return cnpjMask(d);
  return plainAscii(trimBlanks(text));
}

std::string cepMask(std::string_view text) {
  std::string d = digitsOf(text);
  if (d.empty()) return "";
  if (d.size() != 8) return plainAscii(trimBlanks(text));
  return d.substr(0, 5) + "-" + d.substr(5);
}

std::string dateForm(Date d) {
  return d.shown();
}

std::string dateTimeForm(Date d, long secondsOfDay) {
  char t[16];
  long s = secondsOfDay < 0 ? 0 : secondsOfDay % 86400;
  std::snprintf(t, sizeof t, "%02ld:%02ld:%02ld", s / 3600, (s / 60) % 60, s % 60);
  return d.shown() + " " + t;
}

const char* monthElement(int month) {
  return kMonths[(month - 1) % 12];
}
const char* monthName(int month) {
  return kMonthNames[(month - 1) % 12];
}
std::string monthShort(int month) {
  return std::string(monthElement(month)).substr(0, 3);
}

}  // namespace tx::exchange
