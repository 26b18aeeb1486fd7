// Whole returns computed by hand from the 2022 tables and checked line by line.
#include <gtest/gtest.h>

#include "return_builder.h"

namespace tx::tax::test {
namespace {

TEST(WorkedReturn, SimplifiedModelWithTheDiscountAtItsCap) {
  ReturnBuilder b;
  b.company("100000.00", "10000.00", "8000.00", "7500.00");
  CalcResult r = b.calc();
  EXPECT_EQ(r.USAPADRAO, "S");
  EXPECT_EQ(r.i13(1), D("100000.00"));
  EXPECT_EQ(r.i13(8), D("100000.00"));
  EXPECT_EQ(r.i13(9), D("8000.00"));           // INSS of the income row
  EXPECT_EQ(r.DESPADRAO, D("16754.34"));       // 20 % = 20,000.00, above the cap
  EXPECT_EQ(r.i13(20), D("83245.66"));
  EXPECT_EQ(r.i13(21), D("12460.23"));         // 22,892.5565 - 10,432.32 = 12,460.2365
  EXPECT_EQ(r.i13(22), Decimal());             // no incentives in the simplified model
  EXPECT_EQ(r.i13(26), D("12460.23"));
  EXPECT_EQ(r.i13(27), D("10000.00"));
  EXPECT_EQ(r.i13(35), D("10000.00"));
  EXPECT_EQ(r.IMPPGRE, D("2460.23"));
  EXPECT_EQ(r.i13(36), D("2460.23"));
  EXPECT_EQ(r.i13(38), Decimal());
  EXPECT_EQ(r.i4(1), D("7500.00"));            // 13th salary, exclusive taxation
  EXPECT_EQ(r.i13(45), D("7500.00"));
  EXPECT_EQ(r.QTD_QUOTA, 8);                   // 2,460.23 / 50 = 49, at most 8
  EXPECT_EQ(r.i13(37), D("307.52"));           // 2,460.23 / 8 = 307.52875, cut
  // Complete: base 92,000 gives 14,867.68, above the simplified 12,460.23: no advice.
  EXPECT_FALSE(r.has(Notice::BetterComplete));
  EXPECT_EQ(r.CGCPAGADOR, "11222333000181");
  // Effective rate: (2,460.23 + 10,000.00) / 100,000 x 100 = 12.4602 -> 12.46.
  EXPECT_EQ(r.effectiveRate, D("12.46"));
  EXPECT_EQ(r.balanceLabel, "Imposto  a  PAGAR");
}

TEST(WorkedReturn, SimplifiedDiscountBelowTheCap) {
  ReturnBuilder b;
  b.company("50000.00");
  CalcResult r = b.calc();
  EXPECT_EQ(r.DESPADRAO, D("10000.00"));
  EXPECT_EQ(r.i13(20), D("40000.00"));
  EXPECT_EQ(r.i13(21), D("1742.43"));          // 6,000.00 - 4,257.57
  EXPECT_EQ(r.IMPPGRE, D("1742.43"));
}

// Titular with 120,000.00, two children, education, medical, private pension and donations.
class CompleteReturn : public ::testing::Test {
 protected:
  void SetUp() override {
    b.withRegister({{"USAPADRAO", std::string("N")}});
    b.company("120000.00", "18000.00", "9000.00", "10000.00");
    b.dependant(1, 21, "11144477735");
    b.dependant(2, 21, "22255588846");
    b.payment(1, "2000.00", "0", 0);       // titular's education
    b.payment(1, "3000.00", "0", 1);       // first child, two payments: 6,000 capped at 3,561.50
    b.payment(2, "3000.00", "0", 1);
    b.payment(1, "1500.00", "0", 2);       // second child
    b.payment(1, "900.00", "0", 7);        // a number without a person: ignored
    b.payment(10, "5000.00", "1200.00");   // medical, 1,200 reimbursed
    b.payment(36, "16000.00");             // private pension above 12 %
    eca = &b.payment(41, "500.00");        // incentive
    b.payment(39, "400.00");               // children's fund, direct in the return
  }
  ReturnBuilder b;
  Record* eca = nullptr;
};

TEST_F(CompleteReturn, EveryLineByHand) {
  CalcResult r = b.calc();
  EXPECT_EQ(r.USAPADRAO, "N");
  EXPECT_EQ(r.i13(8), D("120000.00"));
  EXPECT_EQ(r.i13(9), D("9000.00"));
  EXPECT_EQ(r.I13_11T, D("16000.00"));
  EXPECT_EQ(r.i13(11), D("14400.00"));         // 12 % of 120,000
  EXPECT_EQ(r.N_DEPEN, 2);
  EXPECT_EQ(r.i13(12), D("4550.16"));          // 2 x 2,275.08
  EXPECT_EQ(r.I13_13T, D("10400.00"));         // every education payment before the caps
  EXPECT_EQ(r.i13(13), D("7061.50"));          // 2,000 + 3,561.50 + 1,500
  EXPECT_EQ(r.i13(14), D("3800.00"));          // 5,000 - 1,200
  EXPECT_EQ(r.I13_14D, D("1200.00"));
  EXPECT_EQ(r.i13(19), D("38811.66"));         // 9,000 + 14,400 + 4,550.16 + 7,061.50 + 3,800
  EXPECT_EQ(r.i13(20), D("81188.34"));
  EXPECT_EQ(r.i13(21), D("11894.47"));         // 22,326.7935 - 10,432.32 = 11,894.4735
  // 6 % of 11,894.47 = 713.6682 -> 713.67: code 41 takes 500.00, code 39 the 213.67 left.
  EXPECT_EQ(r.i13(22), D("713.67"));
  EXPECT_EQ(r.i13(23), D("11180.80"));
  EXPECT_EQ(r.i13(26), D("11180.80"));
  EXPECT_EQ(r.i13(35), D("18000.00"));
  EXPECT_EQ(r.IMPPGRE, D("-6819.20"));
  EXPECT_EQ(r.i13(38), D("6819.20"));
  EXPECT_EQ(r.i13(36), Decimal());
  EXPECT_EQ(r.QTD_QUOTA, 0);
  // (18,000 - 6,819.20) / 120,000 x 100 = 9.3173 -> 9.31
  EXPECT_EQ(r.effectiveRate, D("9.31"));
  EXPECT_EQ(r.balanceLabel, "Imposto a Restituir");
  // Simplified would give tax(103,245.66) = 17,960.23: the complete model is better.
  EXPECT_FALSE(r.has(Notice::BetterSimplified));
  // Declared payments: education 10,400 + medical net 3,800 + pension 16,000 + donations 900.
  EXPECT_EQ(r.DESPDECLA, D("31100.00"));
  // The non-deductible parts of the donations are written into their rows.
  Field nonDeductible("I6_5"), code("I6_3");
  for (const auto& row : r.data.records(6)) {
    if (code.num(row) == Decimal(41)) { EXPECT_EQ(nonDeductible.num(row), Decimal()); }
    if (code.num(row) == Decimal(39)) { EXPECT_EQ(nonDeductible.num(row), D("186.33")); }
  }
}

TEST_F(CompleteReturn, SwitchingToSimplifiedKeepsTheDeductionsForComparison) {
  b.withRegister({{"USAPADRAO", std::string("S")}});
  CalcResult r = b.calc();
  EXPECT_EQ(r.USAPADRAO, "S");
  EXPECT_EQ(r.i13(20), D("103245.66"));
  EXPECT_EQ(r.i13(21), D("17960.23"));         // 28,392.5565 - 10,432.32
  EXPECT_EQ(r.i13(22), Decimal());
  EXPECT_EQ(r.IMPPGRE, D("-39.77"));           // 17,960.23 - 18,000
  EXPECT_TRUE(r.has(Notice::BetterComplete));  // 17,960.23 > 11,180.80
}

TEST(WorkedReturn, IncentivesOfTheEdgeCase) {
  // Tax due 10,000.00 exactly: base B with trunc2(B x 0.275 - 10,432.32) = 10,000.00 ->
  // B = 74,299.3455 ... take income 74,299.35 with no deductions:
  // 20,432.32125 - 10,432.32 = 10,000.00125 -> 10,000.00.
  ReturnBuilder b;
  b.withRegister({{"USAPADRAO", std::string("N")}});
  b.company("74299.35");
  b.payment(41, "500.00");
  Record& direct = b.payment(39, "400.00");
  CalcResult r = b.calc();
  ASSERT_EQ(r.i13(21), D("10000.00"));
  EXPECT_EQ(r.i13(22), D("600.00"));           // 6 % limit: 500 + 100
  EXPECT_EQ(Field("I6_5").num(b.computed(r, direct)), D("300.00"));
  EXPECT_EQ(r.i13(23), D("9400.00"));
}

TEST(WorkedReturn, OnePercentCodesUseTheirOwnLimit) {
  ReturnBuilder b;
  b.withRegister({{"USAPADRAO", std::string("N")}});
  b.company("74299.35");                       // tax 10,000.00 as above
  Record& sport = b.payment(45, "150.00");
  CalcResult r = b.calc();
  EXPECT_EQ(Field("I6_5").num(b.computed(r, sport)), D("50.00"));  // 1 % = 100.00
  EXPECT_EQ(r.I13_22P, D("150.00"));
}

TEST(WorkedReturn, FunpRespSplitsBetweenOfficialAndComplementary) {
  ReturnBuilder b;
  b.withRegister({{"USAPADRAO", std::string("N")}});
  b.company("100000.00");
  b.payment(37, "3000.00", "2000.00");   // sponsor's limit 2,000: 1,000 complementary
  b.payment(37, "500.00", "800.00");     // paid below the limit: only what was paid counts
  CalcResult r = b.calc();
  EXPECT_EQ(r.NFUNPRESP, D("2500.00"));
  EXPECT_EQ(r.i13(9), D("2500.00"));
  EXPECT_EQ(r.I13_11T, D("1000.00"));
  EXPECT_EQ(r.i13(11), D("1000.00"));
}

TEST(WorkedReturn, FinalEstateReturnUsesTheMonthsUpToThePartition) {
  ReturnBuilder b;
  b.withTotals({{"DECFINAL", std::string("S")}, {"DATAPARTI", day(20, 3, 2021)}, {"QTD_QUOTA", D("3")}});
  b.company("30000.00");
  CalcResult r = b.calc();
  EXPECT_EQ(r.USAPADRAO, "N");             // final returns are complete
  EXPECT_EQ(r.taxMonths, 3);
  EXPECT_EQ(r.i13(20), D("30000.00"));
  EXPECT_EQ(r.i13(21), D("5641.92"));      // 8,250.00 - 869.36 x 3
  EXPECT_EQ(r.QTD_QUOTA, 1);               // no instalments in a final return
  EXPECT_EQ(r.i13(37), D("5641.92"));
  EXPECT_TRUE(r.has(Notice::FinalSingleQuota));
}

TEST(WorkedReturn, FinalReturnWithoutDatesUsesTwelveMonthsAndSaysSo) {
  ReturnBuilder b;
  b.withTotals({{"DECFINAL", std::string("S")}});
  b.company("30000.00");
  CalcResult r = b.calc();
  EXPECT_EQ(r.taxMonths, 12);
  EXPECT_EQ(r.i13(21), D("536.40"));       // monthly table x 12: trunc2(2,250.00) - 142.80 x 12
  EXPECT_TRUE(r.has(Notice::FinalWithoutDate));
}

TEST(WorkedReturn, DepartureReturnCountsMonthsSinceNonResidence) {
  ReturnBuilder b;
  b.withTotals({{"DECSAIDA", std::string("S")}, {"DATASAIDA", day(15, 8, 2021)}, {"DATADECIS", day(1, 3, 2021)}});
  b.company("20000.00");
  CalcResult r = b.calc();
  EXPECT_EQ(r.taxMonths, 6);               // August - March + 1
  EXPECT_EQ(r.i13(21), D("871.20"));       // 6 months, bracket 3: 3,000.00 - 354.80 x 6
}

}  // namespace
}  // namespace tx::tax::test

namespace tx::tax::test {
namespace {

TEST(ModelAdvice, CompleteModelToldWhenSimplifiedPaysLess) {
  struct Case { const char* finalFlag; const char* departureFlag; const char* line; } cases[] = {
      {"N", "N", "ATENÇÃO! É mais vantajoso usar o formulário simples"},
      {"S", "N", "Na declaração Final somente uma quota e completa"},
      {"N", "S", "Na declaração de Saida so uma quota e completa"},
  };
  for (auto& c : cases) {
    ReturnBuilder b;
    b.withRegister({{"USAPADRAO", std::string("N")}});
    b.withTotals({{"DECFINAL", std::string(c.finalFlag)}, {"DECSAIDA", std::string(c.departureFlag)}});
    b.company("100000.00", "0", "1000.00");  // deductions 1,000 against a discount of 16,754.34
    CalcResult r = b.calc();
    ASSERT_TRUE(r.has(Notice::BetterSimplified)) << c.line;
    for (const auto& m : r.messages)
      if (m.what == Notice::BetterSimplified) { EXPECT_EQ(m.lines[0], c.line); }
  }
  // With deductions above the discount nothing is said.
  ReturnBuilder b;
  b.withRegister({{"USAPADRAO", std::string("N")}});
  b.company("100000.00", "0", "20000.00");
  EXPECT_FALSE(b.calc().has(Notice::BetterSimplified));
}

TEST(ModelAdvice, OverSixtyFiveAndItsThirteenthAreExempt) {
  ReturnBuilder b;
  b.add(2, {{"I1_1", std::string("J")}, {"I1_11", std::string("S")}, {"I1_4", D("30000.00")},
            {"I1_17", D("22847.76")}, {"I1_43", D("1903.98")}});
  CalcResult r = b.calc();
  EXPECT_EQ(r.i3(6), D("24751.74"));
  EXPECT_EQ(r.i13(44), D("24751.74"));
  EXPECT_EQ(r.i13(8), D("30000.00"));
}

}  // namespace
}  // namespace tx::tax::test

namespace tx::tax::test {
namespace {

TEST(WorkedReturn, DepartureMonthsNeverBelowOne) {
  ReturnBuilder b;
  // Non-residence dated after the departure would give 3 - 5 + 1 = -1 months: one month.
  b.withTotals({{"DECSAIDA", std::string("S")}, {"DATASAIDA", day(10, 3, 2021)}, {"DATADECIS", day(1, 5, 2021)}});
  b.company("5000.00");
  CalcResult r = b.calc();
  EXPECT_EQ(r.taxMonths, 1);
  EXPECT_EQ(r.i13(21), D("505.64"));       // the monthly table: 1,375.00 - 869.36
  ReturnBuilder c;
  c.withTotals({{"DECSAIDA", std::string("S")}});
  c.company("5000.00");
  EXPECT_TRUE(c.calc().has(Notice::DepartureWithoutDate));
}

}  // namespace
}  // namespace tx::tax::test

namespace tx::tax::test {
namespace {

TEST(DeductionCaps, EducationPerPersonAndPensionAtTwelvePercent) {
  struct Pay { int person; const char* amount; };
  struct Case { std::vector<Pay> payments; const char* education; } cases[] = {
      {{{1, "3000.00"}, {1, "3000.00"}}, "3561.50"},  // one dependant: capped once
      {{{0, "3000.00"}, {1, "3000.00"}}, "6000.00"},  // two persons: each within the cap
      {{{0, "3561.50"}, {1, "3561.51"}}, "7123.00"},
      {{{2, "5000.00"}}, "3561.50"},                  // an alimony recipient has a bucket too
      {{{5, "5000.00"}}, "0"},                        // no person with that number
  };
  for (auto& c : cases) {
    ReturnBuilder b;
    b.withRegister({{"USAPADRAO", std::string("N")}});
    b.company("100000.00");
    b.dependant(1, 21, "11144477735");
    b.dependant(2, 98, "22255588846");
    for (auto& p : c.payments) b.payment(1, p.amount, "0", p.person);
    b.payment(36, "15000.00");
    CalcResult r = b.calc();
    EXPECT_EQ(r.i13(13), D(c.education)) << c.education;
    EXPECT_EQ(r.i13(11), D("12000.00"));            // 12 % of 100,000
    EXPECT_EQ(r.N_DEPEN, 1);
    EXPECT_EQ(r.DESPALIM, 1);
    EXPECT_EQ(r.i13(12), D("2275.08"));             // the alimony recipient is no dependant
  }
}

}  // namespace
}  // namespace tx::tax::test
