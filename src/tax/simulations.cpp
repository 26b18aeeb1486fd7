// Simulations of the tax screen: an extra deduction, the income for a wanted balance.
#include "tx/tax/simulations.h"

#include <optional>

#include "money_text.h"
#include "tx/tax/progressive.h"

namespace tx::tax {

namespace {
const Decimal kCent = *Decimal::parse("0.01");

// The smallest income, in cents, near `estimate` whose tax is `target`. The tax is cut to cents
// and grows by a fraction of a cent for each cent of income, so the estimate rounded to cents
// may fall short or pass: the cents around it are walked upwards. Nothing when no cent there
// gives that tax (another bracket's estimate is then tried).
template <class TaxOf>
std::optional<Decimal> firstIncomeWithTax(Decimal estimate, Decimal target, const TaxOf& taxOf) {
  Decimal c = max(estimate.round(2) - Decimal(1), Decimal());
  for (int step = 0; step < 400; ++step, c += kCent) {
    const Decimal t = taxOf(c);
    if (t == target) return c;
    if (t > target) return std::nullopt;
  }
  return std::nullopt;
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
  auto taxOf = [&](Decimal income) { return taxOfIncomeSimplified(e, r, income); };
  // With the discount at its cap the tax grows at the top rate.
  const Decimal top = e.annual.brackets[3].rate;
  if (auto x = firstIncomeWithTax((T + e.annual.brackets[3].deduction + e.simplifiedCap * top) / top, T, taxOf);
      x && *x * e.simplifiedRate >= e.simplifiedCap) {
    out.income = *x;
    return out;
  }
  const Decimal share = Decimal(1) - e.simplifiedRate;
  for (int k = 3; k >= 0; --k) {
    const Bracket& b = e.annual.brackets[k];
    const Decimal estimate = (T + b.deduction) / (share * b.rate);
    out.income = estimate.round(2);
    if (auto x = firstIncomeWithTax(estimate, T, taxOf)) {
      out.income = *x;
      break;
    }
  }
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
  auto taxOf = [&](Decimal income) { return taxOfReturn(e, r, income - deductionsFor(income)); };
  Decimal D = r.i13(19);
  for (int round = 0; round < 20; ++round) {
    for (int k = 3; k >= 0; --k) {
      const Bracket& b = e.annual.brackets[k];
      const Decimal estimate = (T + b.deduction + D * b.rate) / b.rate;
      out.income = estimate.round(2);
      if (auto x = firstIncomeWithTax(estimate, T, taxOf)) {
        out.income = *x;
        break;
      }
    }
    Decimal next = deductionsFor(out.income);
    if (next == D) break;
    D = next;
  }
  return out;
}

}  // namespace tx::tax
