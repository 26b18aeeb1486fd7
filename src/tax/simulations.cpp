// Simulations of the tax screen: an extra deduction, the income for a wanted balance.
#include "tx/tax/simulations.h"

#include "money_text.h"
#include "tx/tax/progressive.h"

namespace tx::tax {

Decimal taxOfReturn(const Edition& e, const CalcResult& r, Decimal base) {
  base = max(base, Decimal());
  return r.partialYear ? CALC_PARCIAL(e, base, r.taxMonths) : annualTax(e, base);
}

Decimal simulateDeduction(const Edition& e, const CalcResult& r, Decimal deduction) {
  Decimal t = taxOfReturn(e, r, r.i13(20) - deduction);
  return t - min(r.I13_22T, round2(e.incentiveRate * t)) - r.i13(35) + r.i13(25);
}

Decimal taxOfIncomeSimplified(const Edition& e, const CalcResult& r, Decimal income) {
  return taxOfReturn(e, r, income - min(income * e.simplifiedRate, e.simplifiedCap));
}

IncomeForBalance incomeForBalanceSimplified(const Edition& e, const CalcResult& r, Decimal balance) {
  IncomeForBalance out;
  if (-balance > r.i13(35)) {
    out.refused = true;
    out.message = {"O valor máximo de restituição de imposto é R$" + moneyBr(r.i13(35))};
    return out;
  }
  const Decimal T = balance + r.i13(35);
  const Decimal top = e.annual.brackets[3].rate;
  if (T >= e.simplifiedCapTaxFloor) {
    out.income = ((T + e.annual.brackets[3].deduction + e.simplifiedCap * top) / top).round(2);
    return out;
  }
  const Decimal share = Decimal(1) - e.simplifiedRate;
  const Decimal cent = *Decimal::parse("0.01");
  for (int k = 3; k >= 0; --k) {
    const Bracket& b = e.annual.brackets[k];
    out.income = ((T + b.deduction) / (share * b.rate)).round(2);
    if (taxOfIncomeSimplified(e, r, out.income) == T) break;
    // Rounded to cents the income may fall a fraction short: one cent more.
    if (taxOfIncomeSimplified(e, r, out.income + cent) == T) {
      out.income += cent;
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
  // Search the income whose tax equals T, with the pension limited to 12 % of that income.
  Decimal D = r.i13(19);
  for (int round = 0; round < 20; ++round) {
    for (int k = 3; k >= 0; --k) {
      const Bracket& b = e.annual.brackets[k];
      out.income = ((T + b.deduction + D * b.rate) / b.rate).round(2);
      if (taxOfReturn(e, r, out.income - D) == T) break;
    }
    Decimal next = deductionsFor(out.income);
    if (next == D) break;
    D = next;
  }
  return out;
}

}  // namespace tx::tax
