// The tax screen's inputs and simulations, and the inverse calculation taken back through the
// whole computation.
#include <gtest/gtest.h>

#include "return_builder.h"
#include "tx/tax/simulations.h"
#include "tx/tax/tax_screen.h"

namespace tx::tax::test {
namespace {

const Edition& e = edition2022();

TEST(TaxScreen, InputsFollowTheReturn) {
  ReturnBuilder b;
  b.company("60000.00");
  CalcResult r = b.calc();
  TaxScreenInputs in = taxScreenInputs(r, false, false);
  EXPECT_TRUE(in.modelSwitch);
  EXPECT_TRUE(in.quotas);    // tax to pay
  EXPECT_FALSE(in.abroad);   // no income from abroad
  EXPECT_FALSE(taxScreenInputs(r, true, false).quotas);
  EXPECT_FALSE(taxScreenInputs(r, false, true).modelSwitch);
  b.company("60000.00", "20000.00");  // a refund: no quotas
  EXPECT_FALSE(taxScreenInputs(b.calc(), false, false).quotas);
}

// The simplified model: the income found for a wanted balance, declared as the only income of
// a return that had `withheld` withheld, gives that balance.
TEST(InverseCalculation, SimplifiedRoundTrip) {
  struct Case { const char* withheld; const char* balance; const char* income; } cases[] = {
      // tax 1,000.00 in the 15 % bracket of 80 %: (1,000 + 4,257.57) / 0.12 = 43,813.08
      {"0", "1000.00", "43813.08"},
      // tax 8,050.00: the discount already at its cap, (8,050 + 10,432.32 + 4,607.44) / 0.275
      // = 83,962.76 falls short by a fraction of a cent of tax: 83,962.78
      {"0", "8050.00", "83962.78"},
      {"0", "12460.23", ""},
      {"3000.00", "-500.00", ""},   // a refund: tax 2,500.00
      {"0", "45.10", ""},           // the 7.5 % bracket
      {"1000.00", "-1000.00", ""},  // all of it back: no tax
  };
  for (const auto& c : cases) {
    ReturnBuilder b;
    b.company("50000.00", c.withheld);
    IncomeForBalance f = incomeForBalanceSimplified(e, b.calc(), D(c.balance));
    ASSERT_FALSE(f.refused) << c.balance;
    if (*c.income) {
      EXPECT_EQ(f.income, D(c.income)) << c.balance;
    }
    ReturnBuilder back;
    back.company(f.income.toString(2).c_str(), c.withheld);
    EXPECT_EQ(back.calc().IMPPGRE, D(c.balance)) << c.balance << " income " << f.income.toString(2);
  }
}

TEST(InverseCalculation, CompleteRoundTripWithItsDeductions) {
  struct Case { const char* withheld; const char* pension; const char* balance; } cases[] = {
      {"0", "0", "3000.00"},
      {"5000.00", "0", "-1200.00"},
      {"0", "20000.00", "2000.00"},   // the pension limited to 12 % of the income found
      {"0", "1000.00", "15000.00"},   // the pension within 12 %
  };
  for (const auto& c : cases) {
    auto build = [&](const char* income, ReturnBuilder& b) {
      b.withRegister({{"USAPADRAO", std::string("N")}});
      b.company(income, c.withheld, "7000.00");
      b.dependant(1, 1, "52998224725");
      b.payment(8, "4500.00");  // medical
      if (D(c.pension) > Decimal()) b.payment(36, c.pension);
    };
    ReturnBuilder b;
    build("40000.00", b);
    CalcResult r = b.calc();
    ASSERT_TRUE(r.complete());
    IncomeForBalance f = incomeForBalanceComplete(e, r, D(c.balance));
    ASSERT_FALSE(f.refused) << c.balance;
    ReturnBuilder back;
    build(f.income.toString(2).c_str(), back);
    EXPECT_EQ(back.calc().IMPPGRE, D(c.balance)) << c.balance << " income " << f.income.toString(2);
  }
}

TEST(InverseCalculation, ARefundAboveTheTaxPaidIsRefused) {
  ReturnBuilder b;
  b.company("50000.00", "800.00");
  CalcResult r = b.calc();
  SimulationAsk ask;
  ask.balance = D("-800.01");
  SimulationAnswer a = SIMUL(e, r, ask);
  EXPECT_FALSE(a.incomeForBalance);
  ASSERT_EQ(a.refusal.size(), 1u);
  EXPECT_EQ(a.refusal[0], "O valor máximo de restituição de imposto é R$800,00");
  ask.balance = D("-800.00");
  EXPECT_TRUE(SIMUL(e, r, ask).incomeForBalance);
}

TEST(Simulations, DeductionAndIncomeAsTheScreenAsksThem) {
  ReturnBuilder b;
  b.company("50000.00");
  CalcResult simplified = b.calc();
  SimulationAsk ask;
  ask.deduction = D("1000.00");
  ask.income = D("100000.00");
  SimulationAnswer a = SIMUL(e, simplified, ask);
  EXPECT_FALSE(a.balanceAfterDeduction);  // the simplified model takes no extra deduction
  EXPECT_EQ(a.deductionRefusal[0], "Abatimentos somente na declaração completa!");
  EXPECT_EQ(*a.discountOfIncome, D("16754.34"));  // the cap
  EXPECT_EQ(*a.taxOfIncome, D("12460.23"));       // 83,245.66 x 27.5 % - 10,432.32

  b.withRegister({{"USAPADRAO", std::string("N")}});
  CalcResult complete = b.calc();
  SimulationAnswer c = SIMUL(e, complete, ask);
  // base 50,000: 22.5 % bracket; 1,000 less base is 225.00 less tax
  EXPECT_EQ(*c.balanceAfterDeduction, complete.IMPPGRE - D("225.00"));
}

}  // namespace
}  // namespace tx::tax::test
