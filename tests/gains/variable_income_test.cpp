// The common, day-trade and fund worksheets month by month, their records, their totals per
// person and market, and the losses carried into the next year.
#include <gtest/gtest.h>

#include "gains_fixture.h"

namespace tx::gains::test {
namespace {

const char* kDependant = "98765432100";

TEST(Worksheets, CommonLossCarriedIntoTheNextMonth) {
  ReturnBuilder b;
  line(b, '1', 1, {{1, "-1000.00"}, {2, "1500.00"}});
  PersonWorksheets p = personWorksheets(b.data, "");
  EXPECT_EQ(p.common.at(17, 1), D("-1000.00"));
  EXPECT_EQ(p.common.at(15, 2), D("-1000.00"));
  EXPECT_EQ(p.common.at(16, 2), D("500.00"));
  EXPECT_EQ(p.common.at(18, 2), D("75.00"));
  EXPECT_EQ(p.common.at(27, 2), D("75.00"));
}

TEST(Worksheets, DayTradeWithholdingAndLaw11033Credit) {
  ReturnBuilder b;
  line(b, '2', 1, {{3, "1000.00"}});
  line(b, '2', 21, {{3, "10.00"}});
  line(b, '1', 1, {{4, "80.00"}});
  line(b, '1', 24, {{4, "30.00"}});
  line(b, '1', 15, {{1, "300.00"}});  // typed positive: the previous year's loss
  PersonWorksheets p = personWorksheets(b.data, "");
  EXPECT_EQ(p.common.at(15, 1), D("-300.00"));
  EXPECT_EQ(p.dayTrade.at(19, 3), D("200.00"));
  EXPECT_EQ(p.dayTrade.at(27, 3), D("190.00"));
  EXPECT_EQ(p.common.at(27, 3), D("190.00"));  // one consolidation of the month
  // April: the 300.00 loss absorbs 80.00 of gains; nothing to tax, 30.00 withheld kept.
  EXPECT_TRUE(p.common.at(18, 4).isZero());
  EXPECT_EQ(p.common.at(26, 4), D("30.00"));
  EXPECT_EQ(p.common.at(25, 5), D("30.00"));
}

TEST(Worksheets, Law11033WithholdingAboveTheTax) {
  ReturnBuilder b;
  line(b, '1', 1, {{4, "80.00"}});  // tax 12.00
  line(b, '1', 24, {{4, "30.00"}});
  PersonWorksheets p = personWorksheets(b.data, "");
  EXPECT_EQ(p.common.at(18, 4), D("12.00"));
  EXPECT_EQ(p.common.at(26, 4), D("18.00"));
  EXPECT_EQ(p.common.at(25, 5), D("18.00"));
  EXPECT_TRUE(p.common.at(27, 4).isZero());
}

TEST(Worksheets, FundsCarryLossesAndWithholding) {
  ReturnBuilder b;
  line(b, '3', 1, {{1, "100.00"}, {2, "500.00"}, {12, "-400.00"}});
  line(b, '3', 2, {{1, "300.00"}});
  line(b, '3', 6, {{1, "10.00"}});
  line(b, '3', 7, {{2, "20.00"}});
  PersonWorksheets p = personWorksheets(b.data, "");
  EXPECT_EQ(p.funds.at(2, 1), D("-300.00"));
  EXPECT_EQ(p.funds.at(4, 1), D("-200.00"));
  EXPECT_EQ(p.funds.at(2, 2), D("-200.00"));
  EXPECT_EQ(p.funds.at(3, 2), D("300.00"));
  EXPECT_EQ(p.funds.at(5, 2), D("60.00"));
  EXPECT_EQ(p.funds.at(6, 2), D("10.00"));
  EXPECT_EQ(p.funds.at(9, 2), D("30.00"));
  EXPECT_EQ(p.funds.at(4, 12), D("-400.00"));
}

TEST(Worksheets, DecemberLossesOpenTheNextYear) {
  ReturnBuilder b;
  line(b, '3', 1, {{12, "-400.00"}});
  line(b, '1', 1, {{12, "-250.00"}});
  line(b, '2', 1, {{6, "100.00"}}, kDependant);
  line(b, '2', 21, {{6, "30.00"}}, kDependant);  // 20.00 of tax, 10.00 left to compensate
  std::vector<Record> next = nextYearOpening(b.data);
  struct Want { const char* person; char market; int line; const char* value; } want[] = {
      {"", '1', 15, "-250.00"}, {"", '3', 2, "-400.00"}, {kDependant, '2', 22, "10.00"}};
  ASSERT_EQ(next.size(), 3u);
  for (size_t i = 0; i < next.size(); ++i) {
    EXPECT_EQ(next[i].str("CPF_DEPE"), want[i].person);
    EXPECT_EQ(next[i].str("DAY_TRADE"), std::string(1, want[i].market));
    EXPECT_EQ(next[i].num("RVAR_NRO"), Decimal(want[i].line));
    EXPECT_EQ(next[i].num("REC_MES01"), D(want[i].value));
    EXPECT_TRUE(next[i].num("REC_MES02").isZero());
  }
}

TEST(Worksheets, LossesRecoveredPerPersonAndMarket) {
  ReturnBuilder b;
  // The taxpayer carries 1,000.00 of common losses, gains 600.00: 600.00 recovered.
  line(b, '1', 15, {{1, "-1000.00"}});
  line(b, '1', 1, {{3, "600.00"}});
  // A dependant loses 500.00 in December's day trade: nothing recovered, and the taxpayer's
  // 600.00 stays whole.
  line(b, '2', 1, {{12, "-500.00"}}, kDependant);
  // A fund carried loss of 200.00 fully absorbed.
  line(b, '3', 2, {{1, "-200.00"}});
  line(b, '3', 1, {{5, "1000.00"}});
  VariableIncomeTotals t = CALC_GRV(b.data);
  EXPECT_EQ(t.I3_20, D("800.00"));
  EXPECT_EQ(t.I4_03, D("800.00"));  // fund base 800.00
  EXPECT_EQ(t.LUCRRVA, D("1600.00"));
  EXPECT_EQ(t.PREJRVA, D("500.00"));
}

TEST(Worksheets, TaxesPaidAndWithheldGoToTheSummary) {
  ReturnBuilder b;
  line(b, '1', 1, {{2, "2000.00"}});
  line(b, '1', 28, {{2, "300.00"}});
  line(b, '1', 24, {{2, "1.00"}});
  line(b, '2', 21, {{2, "5.00"}}, kDependant);
  line(b, '2', 1, {{2, "100.00"}}, kDependant);
  line(b, '3', 10, {{7, "40.00"}});
  VariableIncomeTotals t = CALC_GRV(b.data);
  EXPECT_EQ(t.I13_47, D("346.00"));
  EXPECT_EQ(t.I13_48, D("1.00"));
  EXPECT_EQ(t.I4_03, D("2100.00") - D("346.00"));
}

TEST(Worksheets, SavingKeepsTheLinesOfEachMarket) {
  ReturnBuilder b;
  line(b, '2', 1, {{3, "1000.00"}});
  line(b, '1', 1, {{3, "50.00"}});
  PersonWorksheets p = personWorksheets(b.data, "");
  p.dayTrade.at(28, 3) = D("1.00");  // typed there, belongs to the common worksheet
  GRAVA_RV(b.data, p.dayTrade);
  GRAVA_RV(b.data, p.common);
  int dayTradeLines = 0, common27 = 0;
  for (const Record& r : b.data.records(7)) {
    if (r.str("DAY_TRADE") == "2") {
      ++dayTradeLines;
      EXPECT_LE(r.num("RVAR_NRO"), Decimal(26));
    } else if (r.num("RVAR_NRO") == Decimal(27)) {
      ++common27;
    }
  }
  EXPECT_EQ(dayTradeLines, 6);  // 1, 14, 16, 18, 19, 20; line 27 (207.50) is not kept
  EXPECT_EQ(common27, 1);
  // Read back and computed again, the same worksheet.
  PersonWorksheets again = personWorksheets(b.data, "");
  EXPECT_EQ(again.dayTrade.at(27, 3), p.dayTrade.at(27, 3));
  EXPECT_EQ(again.common.at(18, 3), D("7.50"));
}

TEST(Worksheets, CellsTheOperatorMayType) {
  struct Case { Market m; int line, month; const char* refusal; } cases[] = {
      {Market::Common, 1, 5, ""},
      {Market::Common, 15, 1, ""},
      {Market::Common, 15, 2, "Não é permitido inserir valor nesse campo."},
      {Market::Common, 27, 3, "Não é permitido inserir valor nesse campo."},
      {Market::DayTrade, 24, 3, "Lance o valor do imposto pago na operação comum"},
      {Market::DayTrade, 22, 1, ""},
      {Market::Funds, 2, 1, ""},
      {Market::Funds, 2, 2, "Não é permitido inserir valor nesse campo."},
      {Market::Funds, 10, 9, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(inputRefusal(c.m, c.line, c.month), c.refusal) << c.line << "/" << c.month;
}

}  // namespace
}  // namespace tx::gains::test
