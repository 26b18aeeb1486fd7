// Exact fixed-point decimal arithmetic, parsing and formatting.
#include "tx/store/decimal.h"

#include <cstdlib>

namespace tx {
namespace {

using U = Decimal::Units;

constexpr U pow10(int n) {
  U r = 1;
  while (n-- > 0) r *= 10;
  return r;
}

// Divides rounding half away from zero.
U divRound(U num, U den) {
  if (den == 0) return 0;
  bool neg = (num < 0) != (den < 0);
  U a = num < 0 ? -num : num;
  U b = den < 0 ? -den : den;
  U q = a / b;
  U r = a % b;
  if (r * 2 >= b) ++q;
  return neg ? -q : q;
}

constexpr U kLimit = pow10(30);  // far beyond N(18,8); guards parse overflow

}  // namespace

std::optional<Decimal> Decimal::parse(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  if (s.empty()) return std::nullopt;
  bool neg = false;
  if (s.front() == '-' || s.front() == '+') {
    neg = s.front() == '-';
    s.remove_prefix(1);
  }
  U intPart = 0, frac = 0;
  int fracDigits = 0;
  bool any = false, dot = false, roundUp = false;
  for (char c : s) {
    if (c == '.') {
      if (dot) return std::nullopt;
      dot = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    any = true;
    if (!dot) {
      intPart = intPart * 10 + (c - '0');
      if (intPart > kLimit) return std::nullopt;
    } else if (fracDigits < kScale) {
      frac = frac * 10 + (c - '0');
      ++fracDigits;
    } else if (fracDigits == kScale) {
      roundUp = c >= '5';
      ++fracDigits;
    }
  }
  if (!any) return std::nullopt;
  U units = intPart * kOne + frac * pow10(kScale - std::min(fracDigits, kScale));
  if (roundUp) ++units;
  return fromUnits(neg ? -units : units);
}

std::optional<Decimal> Decimal::parseBr(std::string_view s) {
  std::string plain;
  plain.reserve(s.size());
  for (char c : s) {
    if (c == '.') continue;
    plain.push_back(c == ',' ? '.' : c);
  }
  return parse(plain);
}

Decimal Decimal::round(int decimals) const {
  if (decimals >= kScale) return *this;
  if (decimals < 0) decimals = 0;
  U step = pow10(kScale - decimals);
  return fromUnits(divRound(units_, step) * step);
}

Decimal Decimal::truncate(int decimals) const {
  if (decimals >= kScale) return *this;
  if (decimals < 0) decimals = 0;
  U step = pow10(kScale - decimals);
  return fromUnits(units_ / step * step);
}

long long Decimal::toInt() const { return static_cast<long long>(units_ / kOne); }

std::string Decimal::toString(int decimals) const {
  U u = decimals < 0 ? units_ : round(decimals).units_;
  bool neg = u < 0;
  if (neg) u = -u;
  U ip = u / kOne, fp = u % kOne;
  std::string digits;
  do {
    digits.insert(digits.begin(), char('0' + int(ip % 10)));
    ip /= 10;
  } while (ip > 0);
  std::string frac;
  for (int i = 0; i < kScale; ++i) {
    U p = pow10(kScale - 1 - i);
    frac.push_back(char('0' + int(fp / p % 10)));
  }
  if (decimals < 0) {
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
  } else {
    frac.resize(decimals);
  }
  std::string out = (neg && (u != 0)) ? "-" : "";
  out += digits;
  if (!frac.empty()) out += "." + frac;
  return out;
}

Decimal Decimal::operator*(Decimal o) const { return fromUnits(divRound(units_ * o.units_, kOne)); }

Decimal Decimal::operator/(Decimal o) const {
  if (o.units_ == 0) return Decimal();
  return fromUnits(divRound(units_ * kOne, o.units_));
}

Decimal DESPREZA(Decimal value, int /*width*/, int decimals) {
  return value.round(decimals + 2).truncate(decimals);
}

}  // namespace tx
