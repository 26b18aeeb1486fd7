// Limits applied while values are typed, and the simulations of the tax screen.
#include <gtest/gtest.h>

#include "return_builder.h"
#include "tx/tax/limits.h"
#include "tx/tax/simulations.h"

namespace tx::tax::test {
namespace {

const Edition& e = edition2022();

TEST(PaymentLimits, EducationAboveTheCap) {
  struct Case { int code; const char* amount; const char* nonDeductible; } cases[] = {
      {1, "4000.00", "438.50"}, {2, "3561.50", "0"}, {6, "3561.51", "0.01"}, {1, "100.00", "0"}};
  for (auto& c : cases) {
    PaymentAmountCheck p = FDOAPAG(e, c.code, D(c.amount), D("1000"));
    EXPECT_TRUE(p.setNonDeductible);
    EXPECT_EQ(p.nonDeductible, D(c.nonDeductible)) << c.amount;
  }
  EXPECT_FALSE(FDOAPAG(e, 10, D("4000.00"), D("1000")).setNonDeductible);
}

TEST(PaymentLimits, WarningsAndIncentiveRecount) {
  EXPECT_EQ(FDOAPAG(e, 36, D("1000"), Decimal()).warning.size(), 6u);   // pension, no official SS
  EXPECT_TRUE(FDOAPAG(e, 36, D("1000"), D("500")).warning.empty());
  EXPECT_EQ(FDOAPAG(e, 37, D("1000"), D("500")).warning.size(), 3u);
  EXPECT_TRUE(FDOAPAG(e, 41, D("1000"), D("500")).recomputeIncentives);
  EXPECT_FALSE(FDOAPAG(e, 47, D("1000"), D("500")).recomputeIncentives);
}

TEST(PaymentLimits, NonDeductiblePart) {
  NonDeductibleCheck medical = FCONFNDEDU(10, D("1200.00"), D("1000.00"));
  EXPECT_TRUE(medical.refused);
  EXPECT_EQ(medical.value, Decimal());
  EXPECT_EQ(medical.message[0], "O valor não dedutível ou reembolsado");
  EXPECT_EQ(FCONFNDEDU(10, D("800.00"), D("1000.00")).value, D("800.00"));
  EXPECT_EQ(FCONFNDEDU(37, D("800.00"), D("1000.00")).value, D("800.00"));
  EXPECT_EQ(FCONFNDEDU(40, D("800.00"), D("1000.00")).value, Decimal());
  EXPECT_EQ(FCONFNDEDU(3, D("800.00"), D("1000.00")).value, D("800.00"));
}

TEST(Over65, AgeByCalendarDates) {
  struct Case { Date birth; bool eligible; const char* limit; const char* thirteenth; } cases[] = {
      {day(31, 12, 1956), true, "1903.98", "146.46"},   // 65 on the last day of 2021: one month
      {day(15, 6, 1956), true, "13327.86", "1025.22"},  // June: 1,903.98 x 7; / 13 = 1025.2153
      {day(1, 1, 1956), true, "22847.76", "1757.52"},   // turned 65 in January: 12 months, / 13
      {day(31, 12, 1955), true, "22847.76", "1903.98"},
      {day(1, 1, 1957), false, "0", "0"},
  };
  for (auto& c : cases) {
    Over65Limit l = over65Limit(e, c.birth, false);
    EXPECT_EQ(l.eligible, c.eligible) << c.birth.shown();
    EXPECT_EQ(l.limit, D(c.limit)) << c.birth.shown();
    EXPECT_EQ(l.thirteenthLimit, D(c.thirteenth)) << c.birth.shown();
  }
  EXPECT_EQ(over65Limit(e, day(15, 6, 1956), false).note, "Obs. O limite é menor pois o contribuinte fez 65 anos no mês 6");
  EXPECT_EQ(over65Limit(e, day(1, 1, 1957), true).refusal[0], "O dependente tem menos de 65 anos");
  EXPECT_EQ(over65Limit(e, Date(), true).refusal[0], "Falta data do nascimento do dependente.");
}

TEST(Over65, ExcessAboveTheLimit) {
  Over65Input in;
  in.birth = day(10, 3, 1950);
  in.nature = "61";
  in.value = D("20000.00");
  in.others = D("5000.00");       // total 25,000: 2,152.24 above 22,847.76
  in.answerExcess = "S";
  Over65Check c = LIMIT3(e, in);
  EXPECT_EQ(c.keep, D("17847.76"));
  EXPECT_EQ(c.newRowTaxable, D("2152.24"));
  EXPECT_TRUE(c.setThirteenth);
  EXPECT_EQ(c.thirteenth, D("1903.98"));
  EXPECT_EQ(c.excessQuestion[1], "de R$ 4.056,22 deve ser  rendimento tributável");
  in.answerExcess = "N";
  EXPECT_EQ(LIMIT3(e, in).keep, D("17847.76"));  // what the other rows leave free
  in.others = D("23000.00");
  EXPECT_EQ(LIMIT3(e, in).keep, Decimal());
  // Within the limit the value stays.
  in.value = D("1000.00");
  in.others = D("1000.00");
  EXPECT_EQ(LIMIT3(e, in).keep, D("1000.00"));
  // A titular who is not retired ("61") and answers "N" keeps nothing.
  in.nature = "11";
  in.answerNature = "N";
  Over65Check no = LIMIT3(e, in);
  EXPECT_EQ(no.keep, Decimal());
  EXPECT_EQ(no.natureQuestion.size(), 3u);
  // A dependant of code 31 above the limit cannot be a dependant.
  Over65Input dep;
  dep.birth = day(1, 1, 1940);
  dep.dependant = true;
  dep.dependantCode = 31;
  dep.cpf = "11144477735";
  dep.value = D("30000.00");
  Over65Check out = LIMIT3(e, dep);
  EXPECT_EQ(out.keep, Decimal());
  EXPECT_EQ(out.refusal[0], "O dependente 11144477735 tem o rendimento maior que");
}

TEST(Over65, ThirteenthAndAccumulatedIncome) {
  EXPECT_TRUE(LIM_13ROISEN(e, D("1903.98")).empty());
  EXPECT_EQ(LIM_13ROISEN(e, D("1903.99"))[0], "o Valor máximo desse rendimento é R$ R$   1.903,98");
  RraOver65Check over = VER_APOSRAA(e, D("5000.00"), D("20000.00"), "S");
  EXPECT_EQ(over.option, "N");      // 20,000 + 5,000 above 22,847.76
  EXPECT_EQ(over.message.size(), 3u);
  RraOver65Check keep = VER_APOSRAA(e, D("5000.00"), Decimal(), "S");
  EXPECT_EQ(keep.option, "S");
  EXPECT_EQ(keep.exempt, D("1903.98"));
  EXPECT_EQ(keep.addTaxable, D("3096.02"));
  EXPECT_EQ(keep.question[2], "Pode-se porém repetir 2 x 1.903,98 como A.Anual.");
  EXPECT_EQ(VER_APOSRAA(e, D("5000.00"), Decimal(), "N").option, "N");
  EXPECT_TRUE(VER_APOSRAA(e, D("1000.00"), Decimal(), "").question.empty());
}

TEST(DirectDonations, AvailableAmountPerFund) {
  ReturnBuilder b;
  b.payment(41, "250.00");
  b.payment(40, "100.00");
  // Tax 10,000: 6 % = 600 - 250 - 100 = 250 left; 3 % = 300 for each fund.
  EXPECT_EQ(LIMDOA(e, 1, D("10000.00"), b.data), D("250.00"));
  EXPECT_EQ(LIMDOA(e, 2, D("10000.00"), b.data), D("250.00"));
  b.payment(39, "280.00");
  EXPECT_EQ(LIMDOA(e, 1, D("10000.00"), b.data), Decimal());  // left of 6 %: -30
  b.data.tables[6].pop_back();
  b.payment(39, "200.00");
  EXPECT_EQ(LIMDOA(e, 1, D("10000.00"), b.data), D("50.00"));  // min(100, 50)
  EXPECT_EQ(VELIMD(D("50.01"), D("50.00"))[0], "Valor acima do limite da doação! Confira.");
  EXPECT_TRUE(VELIMD(D("50.00"), D("50.00")).empty());
}

TEST(Simulations, IncomeForAWantedBalance) {
  ReturnBuilder b;
  b.company("100000.00", "10000.00");
  CalcResult r = b.calc();
  // Simplified: what income gives a balance of 2,460.23 to pay? The return itself: 100,000.
  IncomeForBalance s = incomeForBalanceSimplified(e, r, D("2460.23"));
  ASSERT_FALSE(s.refused);
  EXPECT_EQ(taxOfIncomeSimplified(e, r, s.income), D("12460.23"));
  // A smaller tax, in the 22.5 % bracket of 80 % of the income.
  IncomeForBalance small = incomeForBalanceSimplified(e, r, D("-6000.00"));  // tax 4,000
  EXPECT_EQ(taxOfIncomeSimplified(e, r, small.income), D("4000.00"));
  EXPECT_TRUE(incomeForBalanceSimplified(e, r, D("-10000.01")).refused);

  ReturnBuilder c;
  c.withRegister({{"USAPADRAO", std::string("N")}});
  c.company("120000.00", "18000.00", "9000.00");
  c.payment(36, "16000.00");
  CalcResult rc = c.calc();
  IncomeForBalance inc = incomeForBalanceComplete(e, rc, rc.IMPPGRE);
  ASSERT_FALSE(inc.refused);
  // The income found, less its deductions with the pension at 12 % of it, gives the same tax.
  Decimal deductions = rc.i13(19) - rc.i13(11) + min(rc.I13_11T, (D("0.12") * inc.income).round(2));
  EXPECT_EQ(taxOfReturn(e, rc, inc.income - deductions), rc.i13(21));
  // An extra deduction of 1,000 in the 27.5 % bracket lowers the balance by 275.00.
  EXPECT_EQ(simulateDeduction(e, rc, D("1000.00")), rc.IMPPGRE - D("275.00"));
  EXPECT_EQ(simulateDeduction(e, rc, Decimal()), rc.IMPPGRE);
}

}  // namespace
}  // namespace tx::tax::test
