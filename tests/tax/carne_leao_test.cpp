// The carnê-leão grid in its four modes, the inverse computation, due dates and arrears.
#include <gtest/gtest.h>

#include "return_builder.h"
#include "tx/tax/carne_leao.h"

namespace tx::tax::test {
namespace {

const Edition& e = edition2022();

// An income-from-individuals row of the titular with amounts for some months.
Record& individualIncome(ReturnBuilder& b, const char* kind, std::initializer_list<std::pair<int, const char*>> months,
                         const char* payerCpf = "", const char* type = "") {
  Decimal total;
  for (auto& [m, v] : months) total += D(v);
  Record& row = b.add(2, {{"I1_1", std::string(kind)}, {"I1_11", std::string("S")}, {"I1_4", total},
                          {"I1_3", std::string(payerCpf)}, {"I1_41", std::string(type)}});
  for (auto& [m, v] : months) row.set(monthField("I1_4", m), D(v));
  return row;
}

TEST(CarneLeaoMode1, DependantsDeductionOnlyWhenTheMonthCoversIt) {
  ReturnBuilder b;
  b.dependant(1, 21, "11144477735");
  b.dependant(2, 21, "22255588846");
  individualIncome(b, "F", {{1, "300.00"}, {2, "5000.00"}}, "98765432100");
  individualIncome(b, "I", {{2, "403.55"}});
  CalcResult r = b.calc();
  const LeaoGrid* g = r.leao.titular();
  ASSERT_NE(g, nullptr);
  // January: 300.00 is below 2 x 189.59 = 379.18: no deduction, no tax.
  EXPECT_EQ(g->at(1, kDeductions), Decimal());
  EXPECT_EQ(g->at(1, kDue), Decimal());
  // February: 5,000.00 - 379.18 = 4,620.82 -> 1,039.6845 - 636.13 = 403.55.
  EXPECT_EQ(g->at(2, kDeductions), D("379.18"));
  EXPECT_EQ(g->at(2, kDue), D("403.55"));
  EXPECT_EQ(r.leao.NTOTDEP, D("379.18"));
  EXPECT_EQ(r.i13(3), D("5300.00"));
  EXPECT_EQ(r.i13(29), D("403.55"));
  EXPECT_EQ(g->at(13, kIncome), D("5300.00"));
  // Payer CPF and no type: work, whatever TIPO_PF ("A") says.
  EXPECT_EQ(r.leao.TOTTRABT, D("5300.00"));
  EXPECT_EQ(r.leao.TOTALUGT, Decimal());
  // The grid went back into a new IMP12 record of the titular, in the computed copy only.
  EXPECT_TRUE(b.data.records(12).empty());
  ASSERT_EQ(r.data.records(12).size(), 1u);
  EXPECT_EQ(r.data.records(12)[0].num("I2_602"), D("403.55"));
  EXPECT_EQ(r.data.records(12)[0].num("I2_113"), D("5300.00"));
}

TEST(CarneLeaoMode1, AlimonyAndSocialSecurityAreMonthlyDeductions) {
  ReturnBuilder b;
  individualIncome(b, "F", {{3, "6000.00"}}, "", "A");   // rent
  individualIncome(b, "P", {{3, "500.00"}});            // INSS paid by payment form
  Record& alimony = b.payment(30, "1000.00");
  alimony.set("I6_403", D("1000.00"));
  CalcResult r = b.calc();
  const LeaoGrid* g = r.leao.titular();
  // 6,000 - (500 + 1,000) = 4,500.00 -> 1,012.50 - 636.13 = 376.37
  EXPECT_EQ(g->at(3, kDeductions), D("1500.00"));
  EXPECT_EQ(g->at(3, kDue), D("376.37"));
  EXPECT_EQ(r.CARNEINSS, D("500.00"));
  EXPECT_EQ(r.i13(9), D("500.00"));
  EXPECT_EQ(r.leao.PENSAOM, D("1000.00"));
  EXPECT_EQ(r.leao.TOTALUGT, D("6000.00"));
  EXPECT_EQ(r.i13(15), D("1000.00"));
}

TEST(CarneLeao, PaidOrDueDecidesTheYearlyTotal) {
  for (bool soRec : {true, false}) {
    ReturnBuilder b;
    b.withTotals({{"CAL_AUTO", D("2")}, {"SO_REC", soRec}});
    Record& g = b.add(12, {{"CPFDEPEN", std::string()}});
    g.set("I2_104", D("2420.00"));  // April, 7.5 % bracket
    g.set("I2_504", D("50.00"));
    g.set("I2_105", D("2970.00"));  // May: 15 %: 445.50 - 354.80 = 90.70
    g.set("I2_505", D("100.00"));
    CalcResult r = b.calc();
    const LeaoGrid* t = r.leao.titular();
    EXPECT_EQ(t->at(4, kDue), D("38.70"));   // 2,420 x 0.075 = 181.50 - 142.80
    EXPECT_EQ(t->at(5, kDue), D("90.70"));
    // Both ways 150.00: the tax paid covers the tax due in both months.
    EXPECT_EQ(r.i13(29), D("150.00")) << soRec;
  }
  ReturnBuilder b;
  b.withTotals({{"CAL_AUTO", D("2")}, {"SO_REC", false}});
  Record& g = b.add(12, {{"CPFDEPEN", std::string()}});
  g.set("I2_106", D("2900.00"));  // 435.00 - 354.80 = 80.20 due
  g.set("I2_506", D("50.00"));
  EXPECT_EQ(b.calc().i13(29), D("80.20"));
  b.withTotals({{"SO_REC", true}});
  EXPECT_EQ(b.calc().i13(29), D("50.00"));
}

TEST(CarneLeaoMode2, ColumnFiveSplitsDependantsAndSocialSecurity) {
  const Decimal K = e.dependantMonth;  // one dependant
  EXPECT_EQ(APREVID(D("189.59"), K).dependants, D("189.59"));
  EXPECT_EQ(APREVID(D("189.59"), K).socialSecurity, Decimal());
  EXPECT_EQ(APREVID(D("300.00"), K).socialSecurity, D("110.41"));
  EXPECT_EQ(APREVID(D("100.00"), K).socialSecurity, D("100.00"));
  EXPECT_EQ(APREVID(D("100.00"), K).dependants, Decimal());

  ColumnFiveEdit ask = CONF_CARNE(D("300.00"), K, true, "");
  ASSERT_EQ(ask.question.size(), 1u);
  EXPECT_NE(ask.question[0].find("110,41"), std::string::npos);
  EXPECT_EQ(CONF_CARNE(D("300.00"), K, true, "S").split.socialSecurity, D("110.41"));
  EXPECT_EQ(CONF_CARNE(D("300.00"), K, true, "N").cell, D("189.59"));
  EXPECT_EQ(CONF_CARNE(D("100.00"), K, true, "N").cell, Decimal());
  EXPECT_EQ(CONF_CARNE(D("189.59"), K, true, "").question.size(), 0u);
  EXPECT_TRUE(CONF_CARNE(D("300.00"), K, false, "S").refused);

  // In the whole return the titular's typed column 5 gives CARNEINSS and the dependants' total.
  ReturnBuilder b;
  b.withTotals({{"CAL_AUTO", D("2")}});
  b.dependant(1, 21, "11144477735");
  Record& g = b.add(12, {{"CPFDEPEN", std::string()}});
  g.set("I2_101", D("5000.00"));
  g.set("I2_401", D("300.00"));
  g.set("I2_402", D("189.59"));
  CalcResult r = b.calc();
  EXPECT_EQ(r.CARNEINSS, D("110.41"));
  EXPECT_EQ(r.leao.NTOTDEP, D("379.18"));
  // January: 5,000 - 300 = 4,700 -> 1,292.50 - 869.36 = 423.14
  EXPECT_EQ(r.leao.titular()->at(1, kDue), D("423.14"));
}

TEST(CarneLeaoMode3, DatedEntriesGoToTheMonthOfTheirDate) {
  ReturnBuilder b;
  b.withTotals({{"CAL_AUTO", D("3")}});
  b.add(2, {{"I1_1", std::string("F")}, {"I1_11", std::string("S")}, {"I1_4", D("2000.00")}, {"DT_LC", day(10, 3, 2021)}});
  b.add(2, {{"I1_1", std::string("F")}, {"I1_11", std::string("S")}, {"I1_4", D("1000.00")}, {"DT_LC", day(25, 3, 2021)}});
  b.add(2, {{"I1_1", std::string("F")}, {"I1_11", std::string("S")}, {"I1_4", D("9999.00")}});  // no date: nowhere
  b.add(2, {{"I1_1", std::string("L")}, {"I1_11", std::string("S")}, {"I1_4", D("400.00")}, {"DT_LC", day(2, 4, 2021)}});
  CalcResult r = b.calc();
  const LeaoGrid* g = r.leao.titular();
  EXPECT_EQ(g->at(3, kIncome), D("3000.00"));
  EXPECT_EQ(g->at(3, kDue), D("95.20"));     // 450.00 - 354.80
  EXPECT_EQ(g->at(4, kCashBook), D("400.00"));
  EXPECT_EQ(r.i13(3), D("3000.00"));
  EXPECT_EQ(r.i13(18), D("400.00"));
}

TEST(CarneLeaoMode4, IncomeFromTheTaxPaid) {
  struct Case { const char* paid; const char* deductions; const char* income; const char* due; } cases[] = {
      {"100.00", "0", "3032.00", "100.00"},  // 15 %: (100 + 354.80) / 0.15
      {"0", "0", "1904.00", "0"},            // 7.5 %: 142.80 / 0.075
      {"0", "500.00", "2404.00", "0"},       // 1,904.00 + D
      {"505.64", "0", "5000.00", "505.64"},  // 27.5 %: (505.64 + 869.36) / 0.275
  };
  for (auto& c : cases) {
    LeaoGrid g;
    g.at(7, kPaid) = D(c.paid);
    g.at(7, kDeductions) = D(c.deductions);
    inverseMonth(e, g, 7);
    EXPECT_EQ(g.at(7, kIncome), D(c.income)) << c.paid;
    EXPECT_EQ(g.at(7, kDue), D(c.due)) << c.paid;
    EXPECT_EQ(g.at(13, kIncome), D(c.income));
  }
}

TEST(CarneLeaoDates, DueDatesAndBusinessDays) {
  // January 2021 is due at the end of February: 28/02/2021 is a Sunday -> Friday 26/02.
  EXPECT_EQ(ULT_DIA(1, 2021, 2), day(26, 2, 2021));
  // December is due at the end of January of the next year.
  EXPECT_EQ(ULT_DIA(12, 2021, 2), day(31, 1, 2022));
  // The last business day of December avoids 31/12: 31/12/2021 (Friday) -> 30/12.
  EXPECT_EQ(ULT_DIA(12, 2021, 1), day(30, 12, 2021));
  // 31/12/2022 is a Saturday -> Friday 30/12, a business day.
  EXPECT_EQ(ULT_DIA(12, 2022, 1), day(30, 12, 2022));
  // 31/12/2023 is a Sunday -> Friday 29/12.
  EXPECT_EQ(ULT_DIA(12, 2023, 1), day(29, 12, 2023));
  EXPECT_EQ(PROX_DIA(day(26, 2, 2021)), day(1, 3, 2021));    // Saturday -> Monday
  EXPECT_EQ(PROX_DIA(day(31, 12, 2021)), day(3, 1, 2022));   // 2 January 2022 is a Sunday
  EXPECT_EQ(PROX_DIA(day(30, 4, 2021)), day(3, 5, 2021));    // 1 May (Saturday) -> Monday 3
  EXPECT_EQ(PROX_DIA(day(30, 4, 2024)), day(2, 5, 2024));    // 1 May 2024 is a Wednesday
}

TEST(CarneLeaoArrears, FineAndSelicInterest) {
  std::map<int, Decimal> selic{{202102, D("0.13")}, {202103, D("0.20")}, {202104, D("0.21")}};
  // January 2021 due 26/02, first business day after it 01/03/2021.
  struct Case { Date payment; const char* corrected; } cases[] = {
      // Interest: the Selic of the months after the due month up to the month before payment,
      // plus 1 % for the payment month; days late counted from 01/03, that day included.
      {day(31, 3, 2021), "111.23"},  // 31 days late: fine 10.23 %, interest 1 %
      {day(15, 5, 2021), "121.41"},  // 76 days late: fine 20 %, interest 1 + 0.20 + 0.21
      {day(1, 3, 2021), "101.33"},   // the first business day after the due date is one day late
      {day(26, 2, 2021), "100.00"},  // paid on the due date: nothing added
  };
  for (auto& c : cases)
    EXPECT_EQ(correctedShortfall(D("100.00"), 1, 2021, c.payment, selic), D(c.corrected)) << c.payment.shown();
  // June is due 30/07/2021 (31/07 is a Saturday); first business day after it 02/08; paid
  // 06/08: 5 days, fine 1.65 %, and 1 % for the payment month.
  EXPECT_EQ(correctedShortfall(D("100.00"), 6, 2021, day(6, 8, 2021), {}), D("102.65"));
  // A month whose tax paid covers the tax due has nothing in column 8.
  LeaoGrid g;
  g.at(1, kDue) = D("80.00");
  g.at(1, kPaid) = D("80.00");
  g.at(2, kDue) = D("100.00");
  CORR_DARF(g, 2021, day(15, 5, 2021), selic);
  EXPECT_EQ(g.at(1, kCorrected), Decimal());
  EXPECT_GT(g.at(2, kCorrected), D("100.00"));
  EXPECT_EQ(g.at(13, kCorrected), g.at(2, kCorrected));
}

}  // namespace
}  // namespace tx::tax::test
