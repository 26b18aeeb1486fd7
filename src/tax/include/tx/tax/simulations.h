// The simulations of the tax screen (SIMUL): they change no stored value.
#pragma once

#include <string>
#include <vector>

#include "tx/tax/calc.h"

namespace tx::tax {

// The tax of a base as the computed return taxes it (annual or partial-year table).
Decimal taxOfReturn(const Edition& e, const CalcResult& r, Decimal base);

// Complete model, an extra deduction: the balance (negative: refund) it would leave,
// tax(I13_20 - deduction) - min(I13_22T, 6 % of that tax) - I13_35 + I13_25.
Decimal simulateDeduction(const Edition& e, const CalcResult& r, Decimal deduction);

struct IncomeForBalance {
  bool refused = false;
  std::vector<std::string> message;
  Decimal income;  // the total taxable income that gives the wanted balance
};
// The income that would give the wanted balance (negative: a refund), in the simplified or the
// complete model.
IncomeForBalance incomeForBalanceSimplified(const Edition& e, const CalcResult& r, Decimal balance);
IncomeForBalance incomeForBalanceComplete(const Edition& e, const CalcResult& r, Decimal balance);

// Simplified model: the tax of an income, tax(income - min(20 % x income, 16,754.34)).
Decimal taxOfIncomeSimplified(const Edition& e, const CalcResult& r, Decimal income);

}  // namespace tx::tax
