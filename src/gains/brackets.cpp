// The progressive tax of capital gains: bands, average rate and the split of a gain over them.
#include "tx/gains/brackets.h"

#include <string>

#include "tx/gains/rules.h"

namespace tx::gains {
namespace {

// The part of [0, x] that lies in band b.
Decimal inBand(Decimal x, int b) {
  const auto& bands = gainRules().bands;
  Decimal low = b == 0 ? Decimal() : bands[b - 1].upTo;
  if (x <= low) return Decimal();
  if (b == 3) return x - low;
  return min(x, bands[b].upTo) - low;
}

std::string amount(Decimal v) {
  // "1.234,56", "0,00" for zero.
  std::string plain = v.round(2).toString(2);
  bool neg = !plain.empty() && plain[0] == '-';
  if (neg) plain.erase(0, 1);
  std::string whole = plain.substr(0, plain.size() - 3), cents = plain.substr(plain.size() - 2);
  std::string grouped;
  for (size_t i = 0; i < whole.size(); ++i) {
    if (i && (whole.size() - i) % 3 == 0) grouped += '.';
    grouped += whole[i];
  }
  return (neg ? "-" : "") + grouped + "," + cents;
}

}  // namespace

Decimal bandTax(Decimal x) {
  Decimal t;
  for (int b = 0; b < 4; ++b) t += inBand(x, b) * gainRules().bands[b].rate;
  return t.truncate(2);
}

BandTax VALIMP(Decimal G, Decimal A, Date sale, bool realEstateFund) {
  const GainRules& rules = gainRules();
  BandTax out;
  if (A.isNegative()) A = Decimal();
  if (G <= Decimal()) return out;
  if (!sale.empty() && sale < rules.progressiveFrom) {
    Decimal rate = realEstateFund ? rules.realEstateFundRate : rules.flatRate;
    out.tax = DESPREZA(G * rate, 15);
    out.rate = rate * Decimal(100);
    return out;
  }
  out.progressive = true;
  for (int b = 0; b < 4; ++b) {
    out.earlier[b] = inBand(A, b);
    out.current[b] = inBand(A + G, b) - out.earlier[b];
  }
  out.tax = bandTax(A + G) - bandTax(A);
  // One band took all of G: its rate exactly; otherwise tax / G.
  int used = 0, band = 0;
  for (int b = 0; b < 4; ++b)
    if (!out.current[b].isZero()) ++used, band = b;
  out.rate = used == 1 ? rules.bands[band].rate * Decimal(100) : (out.tax / G * Decimal(100)).round(6);
  return out;
}

std::string bandText(const BandTax& t) {
  std::string s;
  Decimal all, earlier, current;
  for (int b = 0; b < 4; ++b) {
    s += amount(t.earlier[b] + t.current[b]) + ";" + amount(t.earlier[b]) + ";" + amount(t.current[b]) + " ";
    all += t.earlier[b] + t.current[b];
    earlier += t.earlier[b];
    current += t.current[b];
  }
  return s + amount(all) + ";" + amount(earlier) + ";" + amount(current);
}

}  // namespace tx::gains
