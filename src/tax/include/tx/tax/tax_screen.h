// The choices of the tax screen (screen 7): which inputs it offers and the simulations it shows,
// as pure functions of a computed return (the model switch MUDA is in checks.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tx/tax/calc.h"

namespace tx::tax {

// What the tax screen lets the operator type for this return.
struct TaxScreenInputs {
  bool modelSwitch = false;  // final and departure returns are complete only
  bool abroad = false;       // IR_EXTER: only with income from abroad
  bool quotas = false;       // QTD_QUOTA (VE_QUOT)
};
TaxScreenInputs taxScreenInputs(const CalcResult& r, bool final, bool departure);

// The simulations of the tax screen for one return (SIMUL); each is asked only when its input
// is given. Nothing stored changes.
struct SimulationAsk {
  std::optional<Decimal> balance;    // NSIMPOSTO: a wanted balance (negative: a refund)
  std::optional<Decimal> deduction;  // NSDEDUCAO: an extra deduction (complete model)
  std::optional<Decimal> income;     // NSRECEITA: an income (simplified model)
};
struct SimulationAnswer {
  std::optional<Decimal> incomeForBalance;     // the total taxable income giving `balance`
  std::vector<std::string> refusal;            // the wanted refund is larger than the tax paid
  std::optional<Decimal> balanceAfterDeduction;
  std::vector<std::string> deductionRefusal;   // an extra deduction needs the complete model
  std::optional<Decimal> discountOfIncome;     // simplified: the discount of `income`
  std::optional<Decimal> taxOfIncome;          // simplified: the tax of `income`
};
SimulationAnswer SIMUL(const Edition& e, const CalcResult& r, const SimulationAsk& ask);

}  // namespace tx::tax
