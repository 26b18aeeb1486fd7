// The tax screen's choices: the model switch, its inputs and the simulations it shows.
#include "tx/tax/tax_screen.h"

#include "tx/tax/progressive.h"
#include "tx/tax/quotas.h"
#include "tx/tax/simulations.h"

namespace tx::tax {

ModelSwitch MUDA(const std::string& USAPADRAO, bool final, bool departure) {
  ModelSwitch m;
  m.USAPADRAO = USAPADRAO == "N" ? "N" : "S";
  if (final) {
    m.message = {"A declaração final de espólio só pode ser uma completa"};
    return m;
  }
  if (departure) {
    m.message = {"A declaração de saída definitiva só pode ser uma completa"};
    return m;
  }
  m.allowed = true;
  m.USAPADRAO = m.USAPADRAO == "N" ? "S" : "N";
  return m;
}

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
    else a.deductionRefusal = {"Abatimentos somente na declaração completa!"};
  }
  if (ask.income) {
    const Decimal income = max(*ask.income, Decimal());
    a.discountOfIncome = min(income * e.simplifiedRate, e.simplifiedCap).round(2);
    a.taxOfIncome = taxOfIncomeSimplified(e, r, income);
  }
  return a;
}

}  // namespace tx::tax
