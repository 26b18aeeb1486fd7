// Simulations of the tax screen: an extra deduction, the income for a wanted balance.
#include "tx/tax/simulations.h"

#include <optional>

#include "money_text.h"
#include "tx/tax/progressive.h"

namespace tx::tax {

namespace {
const Decimal kCent = *Decimal::parse("0.01");

// The smallest income, in cents, whose tax reaches `target`. The tax grows with the income (each
// deduction that depends on it grows more slowly) and is cut to cents, so halving the interval
// of cents finds it exactly; a bracket's closed formula rounded to cents may fall a cent short
// or, with a deduction that moves with the income, far off.
template <class TaxOf>
Decimal firstIncomeWithTax(Decimal target, const TaxOf& taxOf) {
  Decimal lo, hi = Decimal(1000);
  const Decimal most = *Decimal::parse("999999999999.99");
  while (taxOf(hi) < target && hi < most) hi = min(hi * Decimal(2), most);
  // lo gives less than the target (or is 0), hi reaches it.
  if (taxOf(lo) >= target) return lo;
  while (hi - lo > kCent) {
    const Decimal mid = ((lo + hi) / Decimal(2)).round(2);
    const Decimal m = mid <= lo ? lo + kCent : mid >= hi ? hi - kCent : mid;
    if (taxOf(m) >= target) hi = m;
    else lo = m;
  }
  return hi;
}
}  // namespace

Decimal taxOfReturn(const Edition& e, const CalcResult& r, Decimal base) {
  base = max(base, Decimal());
  return r.partialYear ? CALC_PARCIAL(e, base, r.taxMonths) : annualTax(e, base);
}

Decimal simulateDeduction(const Edition& e, const CalcResult& r, Decimal deduction) {
  Decimal t = taxOfReturn(e, r, r.i13(20) - deduction);
  return t - min(r.I13_22T, round2(e.incentiveRate * t)) - r.i13(35) + r.i13(25);
}

// The discount as the return takes it: 20 % cut to cents, at most the cap.
Decimal taxOfIncomeSimplified(const Edition& e, const CalcResult& r, Decimal income) {
  return taxOfReturn(e, r, income - min(trunc2(income * e.simplifiedRate), e.simplifiedCap));
}

IncomeForBalance incomeForBalanceSimplified(const Edition& e, const CalcResult& r, Decimal balance) {
  IncomeForBalance out;
  if (-balance > r.i13(35)) {
    out.refused = true;
    out.message = {"O valor máximo de restituição de imposto é R$" + moneyBr(r.i13(35))};
    return out;
  }
  const Decimal T = balance + r.i13(35);
  out.income = firstIncomeWithTax(T, [&](Decimal income) { return taxOfIncomeSimplified(e, r, income); });
  return out;
}

IncomeForBalance incomeForBalanceComplete(const Edition& e, const CalcResult& r, Decimal balance) {
  IncomeForBalance out;
  if (-balance > r.i13(35)) {
    out.refused = true;
    out.message = {"O valor máximo da restituição de imposto é R$" + moneyBr(r.i13(35))};
    return out;
  }
  const Decimal T = balance + r.i13(22) + r.i13(24) - r.i13(25) + r.i13(35);
  const Decimal others = r.i13(19) - r.i13(11);  // deductions that do not depend on the income
  auto deductionsFor = [&](Decimal income) {
    return others + min(r.I13_11T, round2(e.pensionCapRate * max(income, Decimal())));
  };
  // The tax of an income with its own deductions: the pension limited to 12 % of that income.
  out.income = firstIncomeWithTax(T, [&](Decimal income) { return taxOfReturn(e, r, income - deductionsFor(income)); });
  return out;
}

}  // namespace tx::tax
