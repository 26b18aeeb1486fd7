// Tax of a base under the annual, partial-year, monthly and accumulated-income tables.
#include "tx/tax/progressive.h"

namespace tx::tax {

Decimal trunc2(Decimal x) { return DESPREZA(x, 15, 2); }
Decimal round2(Decimal x) { return x.round(2); }

namespace {
// Index 0..3 of the taxed bracket holding `base` (scaled limits), or -1 when exempt.
int bracketOf(const ProgressiveTable& t, Decimal base, Decimal scale) {
  if (base <= t.exemptUpTo * scale) return -1;
  for (int k = 0; k < 3; ++k)
    if (base <= t.brackets[k].upTo * scale) return k;
  return 3;
}
}  // namespace

Decimal annualTax(const Edition& e, Decimal base) {
  int k = bracketOf(e.annual, base, Decimal(1));
  if (k < 0) return {};
  const Bracket& b = e.annual.brackets[k];
  return max(trunc2(base * b.rate - b.deduction), Decimal());
}

Decimal CALC_PARCIAL(const Edition& e, Decimal base, int months) {
  if (months < 1) months = 1;
  if (months > 12) months = 12;
  Decimal m(months);
  int k = bracketOf(e.monthly, base, m);
  if (k < 0) return {};
  const Bracket& b = e.monthly.brackets[k];
  // The truncation comes before the deduction; a base just above a limit would give -0.01.
  return max(trunc2(base * b.rate) - b.deduction * m, Decimal());
}

Decimal monthlyTax(const Edition& e, Decimal base) {
  int k = bracketOf(e.monthly, base, Decimal(1));
  if (k < 0) return {};
  const Bracket& b = e.monthly.brackets[k];
  return max(trunc2(base * b.rate - b.deduction), Decimal());
}

Decimal rraTax(const Edition& e, Decimal total, Decimal months) {
  if (months <= Decimal()) return {};
  Decimal perMonth = max((total / months).round(4), Decimal());
  int k = bracketOf(e.monthly, perMonth, Decimal(1));
  if (k < 0) return {};
  return max(trunc2(total * e.monthly.brackets[k].rate - e.rraDeductions[k] * months), Decimal());
}

}  // namespace tx::tax
