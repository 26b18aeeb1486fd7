// Parts of the chain: accumulated income, exempt lines, tax abroad, rural result, wealth, cash
// check and the totals written back.
#include <gtest/gtest.h>

#include "return_builder.h"
#include "tx/tax/rra.h"

namespace tx::tax::test {
namespace {

TEST(Chain, AccumulatedIncomeTaxedExclusively) {
  ReturnBuilder b;
  Record& row = b.add(2, {{"I1_1", std::string("A")}, {"I1_11", std::string("S")}, {"TIPOCR", std::string("N")},
                          {"I1_4", D("60000.00")}, {"I1_5", D("2000.00")}, {"I1_21", D("12")},
                          {"I1_36", std::string("03")}});
  CalcResult r = b.calc();
  EXPECT_EQ(b.computed(r, row).num("I1_25"), D("60000.00"));
  EXPECT_EQ(b.computed(r, row).num("I1_20"), D("6067.68"));   // 16,500 - 869.36 x 12
  EXPECT_EQ(row.num("I1_20"), Decimal());                     // the input stays as typed
  EXPECT_EQ(r.i13(25), D("6067.68"));
  EXPECT_EQ(r.i13(34), D("2000.00"));
  EXPECT_EQ(r.i4(5), D("58000.00"));           // 60,000 - 2,000 withheld
  EXPECT_EQ(r.i13(26), D("6067.68"));          // no other income: only the RRA tax
  EXPECT_EQ(r.IMPPGRE, D("4067.68"));
  EXPECT_FALSE(mixedRraOptions(b.data));
  // A row without months is left alone; with the check the operator is told.
  Record& other = b.add(2, {{"I1_1", std::string("A")}, {"I1_11", std::string("S")}, {"TIPOCR", std::string("N")},
                            {"I1_4", D("1000.00")}, {"I1_20", D("12.34")}});
  RraRowResult check = CALC_RAA(edition2022(), other, true);
  EXPECT_EQ(other.num("I1_20"), D("12.34"));
  ASSERT_EQ(check.messages.size(), 2u);
  EXPECT_EQ(check.messages[0], "É necessário informar a quantidade de meses");
}

TEST(Chain, AccumulatedIncomeInTheAnnualAdjustment) {
  ReturnBuilder b;
  Record& row = b.add(2, {{"I1_1", std::string("A")}, {"I1_11", std::string("S")}, {"TIPOCR", std::string("S")},
                          {"I1_4", D("30000.00")}, {"I1_5", D("500.00")}, {"I1_6", D("1000.00")},
                          {"I1_12", D("200.00")}, {"I1_20", D("99.00")}, {"I1_9", D("50.00")}});
  CalcResult r = b.calc();
  EXPECT_EQ(b.computed(r, row).num("I1_20"), Decimal());
  EXPECT_EQ(b.computed(r, row).num("I1_25"), D("30000.00"));
  EXPECT_EQ(row.num("I1_20"), D("99.00"));
  EXPECT_EQ(r.i13(5), D("30000.00"));
  EXPECT_EQ(r.i13(8), D("30000.00"));
  EXPECT_EQ(r.i13(27), D("500.00"));
  EXPECT_EQ(r.i13(10), D("1000.00"));
  EXPECT_EQ(r.i13(17), D("200.00"));
  EXPECT_EQ(r.i3(24), D("50.00"));
  b.add(2, {{"I1_1", std::string("A")}, {"I1_11", std::string("S")}, {"TIPOCR", std::string("N")}});
  EXPECT_TRUE(mixedRraOptions(b.data));
}

TEST(Chain, ExemptLinesOfCompanyIncome) {
  ReturnBuilder b;
  b.add(2, {{"I1_1", std::string("J")}, {"I1_11", std::string("S")}, {"I1_18", D("50000.00")},
            {"I1_7", D("4000.00")}, {"I1_39", D("300.00")}, {"I1_37", D("120.00")}, {"I1_38", D("800.00")},
            {"I1_19", D("700.00")}, {"I1_20", D("200.00")}});
  b.add(2, {{"I1_1", std::string("J")}, {"I1_11", std::string("N")}, {"I1_8", std::string("11144477735")},
            {"I1_4", D("10000.00")}, {"I1_5", D("150.00")}, {"I1_15", D("1000.00")}, {"I1_7", D("900.00")}});
  CalcResult r = b.calc();
  EXPECT_EQ(r.i3(7), D("54000.00"));           // serious illness: the 13th is exempt too
  EXPECT_EQ(r.i13(27), D("300.00"));           // the 13th salary's tax
  EXPECT_EQ(r.i4(1), Decimal());
  EXPECT_EQ(r.i3(8), D("120.00"));
  EXPECT_EQ(r.i4(4), D("800.00"));
  EXPECT_EQ(r.EXGSUSP, D("500.00"));           // suspended 700 - deposit 200
  EXPECT_EQ(r.i13(2), D("10000.00"));          // the dependant's row
  EXPECT_EQ(r.i13(28), D("150.00"));
  EXPECT_EQ(r.i3(5), D("1000.00"));
  EXPECT_EQ(r.i4(6), D("900.00"));
  EXPECT_EQ(r.dependantsExempt, D("1000.00"));
  EXPECT_EQ(r.dependantsExclusive, D("900.00"));
  EXPECT_EQ(r.i13(44), D("55120.00"));
  EXPECT_EQ(r.i13(45), D("1700.00"));
}

TEST(Chain, StoredLinesOfOtherComputations) {
  ReturnBuilder b;
  b.withTotals({{"I3_04GCPV", D("100.00")}, {"I3_04UNICC", D("200.00")}, {"I4_02", D("300.00")},
                {"I4_03", D("400.00")}, {"I13_46", D("45.00")}, {"I13_31", D("10.00")}, {"I13_33", D("5.00")},
                {"I3_02", D("1000.00")}});
  CalcResult r = b.calc();
  EXPECT_EQ(r.i3(4), D("300.00"));
  EXPECT_EQ(r.i3(2), D("1000.00"));
  EXPECT_EQ(r.i13(44), D("1300.00"));
  EXPECT_EQ(r.i13(45), D("700.00"));
  EXPECT_EQ(r.i13(46), D("45.00"));
  EXPECT_EQ(r.i13(35), D("15.00"));            // complementary tax + Law 11.033
  EXPECT_EQ(r.i13(38), D("15.00"));
}

TEST(Chain, TaxPaidAbroadWithinItsLimit) {
  ReturnBuilder b;
  b.company("60000.00");
  b.withTotals({{"CAL_AUTO", D("2")}});
  Record& g = b.add(12, {{"CPFDEPEN", std::string()}});
  for (int m = 1; m <= 12; ++m) g.set(monthField("I2_2", m), D("1000.00"));
  // Simplified: with it tax(72,000 - 14,400) = 15,840 - 10,432.32 = 5,407.68; without it
  // tax(60,000 - 12,000) = 10,800 - 7,633.51 = 3,166.49; limit 2,241.19.
  struct Case { const char* typed; const char* kept; bool notice; } cases[] = {
      {"1000.00", "1000.00", false}, {"3000.00", "2241.19", true}};
  for (auto& c : cases) {
    b.withTotals({{"IR_EXTER", D(c.typed)}});
    CalcParams p;
    p.today = p.paymentDate = day(15, 4, 2022);
    p.taxScreenCurrent = true;
    CalcResult r = calculate(b.data, p);
    EXPECT_EQ(r.i13(49), D("12000.00"));
    EXPECT_EQ(r.i13(32), D(c.kept)) << c.typed;
    EXPECT_EQ(r.has(Notice::AbroadLimit), c.notice) << c.typed;
  }
}

TEST(Chain, RuralActivityResult) {
  struct Case { const char* option; const char* taxable; const char* nonTaxable; } cases[] = {
      {"N", "25000.00", "15000.00"},  // 40,000 less the 15,000 loss; 40,000 - 25,000 not taxable
      {"S", "20000.00", "20000.00"},  // 20 % of 100,000
  };
  for (auto& c : cases) {
    ReturnBuilder b;
    b.withRegister({{"TEMRURAL", std::string("S")}});
    Record& rural = b.add(15, {{"ATV_BRASIL", std::string("S")}, {"I4R_04", D("15000.00")},
                               {"OPT_20", std::string(c.option)}});
    for (int m = 1; m <= 10; ++m) {
      rural.set("I3_" + monthField("", m) + "OR", D("10000.00"));
      rural.set("I3_" + monthField("", m) + "OD", D("6000.00"));
    }
    b.add(18, {{"ATV_BRASIL", std::string("S")}, {"I9R_2", D("50000.00")}, {"I9R_3", D("30000.00")}});
    CalcResult r = b.calc();
    EXPECT_EQ(b.computed(r, rural).num("I4R_01"), D("100000.00"));
    EXPECT_EQ(b.computed(r, rural).num("I4R_03"), D("40000.00"));
    EXPECT_EQ(r.i13(7), D(c.taxable)) << c.option;
    EXPECT_EQ(r.i3(11), D(c.nonTaxable)) << c.option;
    EXPECT_EQ(r.i13(8), D(c.taxable));
    EXPECT_EQ(r.AMORUR, D("20000.00"));
  }
}

TEST(Chain, WealthVariation) {
  struct Case { const char *BA, *BB, *DA, *DB, *variation, *reduction, *loans; } cases[] = {
      {"100000", "150000", "0", "0", "50000", "0", "0"},
      {"100000", "150000", "0", "80000", "0", "0", "30000"},
      {"100000", "60000", "0", "10000", "0", "40000", "10000"},
      {"100000", "60000", "50000", "20000", "0", "10000", "0"},
      {"100000", "150000", "50000", "20000", "80000", "0", "0"},
  };
  for (auto& c : cases) {
    ReturnBuilder b;
    b.add(4, {{"I7_0", D("1")}, {"I7_3", D(c.BA)}, {"I7_4", D(c.BB)}});
    b.add(5, {{"I8_0", D("1")}, {"I8_3", D(c.DA)}, {"I8_4", D(c.DB)}, {"I8_7", D("1.00")}});
    CalcResult r = b.calc();
    EXPECT_EQ(r.i13(39), D(c.BA));
    EXPECT_EQ(r.i13(42), D(c.DB));
    EXPECT_EQ(r.i13(51), D("1.00"));
    EXPECT_EQ(r.I10_1, D(c.variation)) << c.BA << " " << c.BB << " " << c.DA << " " << c.DB;
    EXPECT_EQ(r.I10_2, D(c.reduction)) << c.BA << " " << c.BB << " " << c.DA << " " << c.DB;
    EXPECT_EQ(r.EMPREST, D(c.loans)) << c.BA << " " << c.BB << " " << c.DA << " " << c.DB;
  }
}

TEST(Chain, CashConsistency) {
  ReturnBuilder b;
  b.company("100000.00", "10000.00", "8000.00", "7500.00");
  CalcResult r = b.calc();
  // Sources 100,000 + 7,500; uses 10,000 paid + 16,754.34 discount.
  EXPECT_EQ(r.RECEITA, D("107500.00"));
  EXPECT_EQ(r.DESPESA, D("26754.34"));
  EXPECT_EQ(r.SALDO, D("80745.66"));
  EXPECT_EQ(r.INDGAS, D("75.11"));
  EXPECT_FALSE(r.cashProblem);
  b.add(4, {{"I7_0", D("1")}, {"I7_4", D("90000.00")}});
  CalcResult p = b.calc();
  EXPECT_EQ(p.SALDO, D("-9254.34"));
  EXPECT_TRUE(p.cashProblem);
  ASSERT_TRUE(p.has(Notice::CashProblem));
  EXPECT_EQ(p.messages.back().lines[1], " PROBLEMAS   ");
  // Above the alert but below the office's percentage.
  b.data.tables[4].back().set("I7_4", D("75000.00"));
  b.withTotals({{"INDALERTA", D("20")}});
  CalcResult q = b.calc();
  EXPECT_EQ(q.SALDO, D("5745.66"));
  EXPECT_EQ(q.INDGAS, D("5.34"));
  EXPECT_TRUE(q.cashProblem);
  b.withTotals({{"INDALERTA", D("5")}});
  EXPECT_FALSE(b.calc().cashProblem);
}

TEST(Chain, TotalsWrittenBackAsAFinalSaveStoresThem) {
  ReturnBuilder b;
  b.company("100000.00", "10000.00", "8000.00", "7500.00");
  b.withTotals({{"I13_21", D("1.00")}});
  CalcResult r = b.calc();
  writeBack(r, b.data);
  const Record& t = *b.data.single(1);
  EXPECT_EQ(t.num("I13_21"), D("12460.23"));
  EXPECT_EQ(t.num("I13_37"), D("307.52"));
  EXPECT_EQ(t.num("I4_01"), D("7500.00"));
  EXPECT_EQ(t.num("QTD_QUOTA"), D("8"));
  EXPECT_EQ(t.num("DESPADRAO"), D("16754.34"));
  const Record& reg = *b.data.single(9);
  EXPECT_EQ(reg.num("IMPPGRE"), D("2460.23"));
  EXPECT_EQ(reg.str("USAPADRAO"), "S");
  EXPECT_EQ(reg.num("I13_35"), D("10000.00"));
  // Recomputing what was written gives the same summary.
  CalcResult again = b.calc();
  EXPECT_EQ(again.summaryLines(), r.summaryLines());
  // A return without its totals record gets one.
  b.data.tables.erase(1);
  writeBack(b.calc(), b.data);
  ASSERT_NE(b.data.single(1), nullptr);
  EXPECT_EQ(b.data.single(1)->str("CPF"), "12345678909");
  EXPECT_EQ(b.data.single(1)->num("I13_21"), D("12460.23"));
}

}  // namespace
}  // namespace tx::tax::test
