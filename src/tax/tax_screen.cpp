// The tax screen's choices: its inputs and the simulations it shows.
#include "tx/tax/tax_screen.h"

#include "tx/tax/checks.h"
#include "tx/tax/progressive.h"
#include "tx/tax/quotas.h"
#include "tx/tax/simulations.h"

namespace tx::tax {

TaxScreenInputs taxScreenInputs(const CalcResult& r, bool final, bool departure) {
  TaxScreenInputs in;
  in.modelSwitch = !final && !departure;
  in.abroad = r.i13(49) + r.i13(50) > Decimal();
  in.quotas = VE_QUOT(r.i13(36), final, departure);
  return in;
}

SimulationAnswer SIMUL(const Edition& e, const CalcResult& r, const SimulationAsk& ask) {
  SimulationAnswer a;
  if (ask.balance) {
    IncomeForBalance f = r.complete() ? incomeForBalanceComplete(e, r, *ask.balance)
                                      : incomeForBalanceSimplified(e, r, *ask.balance);
    if (f.refused) a.refusal = f.message;
    else a.incomeForBalance = f.income;
  }
  if (ask.deduction) {
    if (r.complete()) a.balanceAfterDeduction = simulateDeduction(e, r, *ask.deduction);
    else a.deductionRefusal = {incentivesOnlyComplete()};
  }
  if (ask.income) {
    const Decimal income = max(*ask.income, Decimal());
    a.discountOfIncome = min(income * e.simplifiedRate, e.simplifiedCap).round(2);
    a.taxOfIncome = taxOfIncomeSimplified(e, r, income);
  }
  return a;
}

}  // namespace tx::tax
