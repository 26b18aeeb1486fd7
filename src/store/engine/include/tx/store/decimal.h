// Exact fixed-point decimal: the value of every N(w,d) field and every amount of money.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace tx {

// A decimal number held as an integer count of 10^-8 units (enough for N(18,8)).
// Products and quotients are computed exactly in 128 bits and rounded half away from
// zero at the 8th decimal. No floating point is involved anywhere.
class Decimal {
 public:
  static constexpr int kScale = 8;
  using Units = __int128;
  static constexpr Units kOne = 100000000;

  constexpr Decimal() = default;
  constexpr Decimal(int v) : units_(Units(v) * kOne) {}        // NOLINT: implicit for literals
  constexpr Decimal(long long v) : units_(Units(v) * kOne) {}  // NOLINT

  static constexpr Decimal fromUnits(Units u) {
    Decimal d;
    d.units_ = u;
    return d;
  }
  // Parses "123", "-0.5", "+12.345", " 7.10 " (dot as decimal separator). Digits beyond the
  // 8th decimal are rounded. Returns nullopt on anything else (or on overflow).
  static std::optional<Decimal> parse(std::string_view text);
  // Parses the Brazilian form "1.234,56" (full stops between thousands, decimal comma).
  static std::optional<Decimal> parseBr(std::string_view text);

  constexpr Units units() const { return units_; }

  // Rounded half away from zero to `decimals` places (0..8).
  Decimal round(int decimals) const;
  // Cut toward zero to `decimals` places (0..8).
  Decimal truncate(int decimals) const;
  // Integer part, toward zero.
  long long toInt() const;

  // Plain text with exactly `decimals` places, rounded: "-1234.50". decimals = -1 shows the
  // shortest exact form.
  std::string toString(int decimals = -1) const;

  constexpr bool isZero() const { return units_ == 0; }
  constexpr bool isNegative() const { return units_ < 0; }
  constexpr Decimal abs() const { return units_ < 0 ? fromUnits(-units_) : *this; }

  constexpr Decimal operator-() const { return fromUnits(-units_); }
  constexpr Decimal operator+(Decimal o) const { return fromUnits(units_ + o.units_); }
  constexpr Decimal operator-(Decimal o) const { return fromUnits(units_ - o.units_); }
  Decimal operator*(Decimal o) const;
  // Division by zero gives zero (as the tax rules expect of an empty share), never a trap.
  Decimal operator/(Decimal o) const;
  Decimal& operator+=(Decimal o) { units_ += o.units_; return *this; }
  Decimal& operator-=(Decimal o) { units_ -= o.units_; return *this; }
  Decimal& operator*=(Decimal o) { return *this = *this * o; }
  Decimal& operator/=(Decimal o) { return *this = *this / o; }

  constexpr auto operator<=>(const Decimal&) const = default;
  constexpr bool operator==(const Decimal&) const = default;

 private:
  Units units_ = 0;
};

constexpr Decimal max(Decimal a, Decimal b) { return a < b ? b : a; }
constexpr Decimal min(Decimal a, Decimal b) { return b < a ? b : a; }

// The tax rules' truncation: the value is rounded to decimals + 2 places and the last two
// places are dropped (rounds at the 4th place, then cuts to 2 by default). `width` is the
// text width the rule formats into; values are never wider than a field in practice.
Decimal DESPREZA(Decimal value, int width, int decimals = 2);

inline std::ostream& operator<<(std::ostream& os, const Decimal& d) { return os << d.toString(); }

}  // namespace tx
