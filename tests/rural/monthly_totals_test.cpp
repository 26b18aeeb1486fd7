// SOMA_RUR: the months of the rural receipts and expenses from the cash-book entries.
#include <gtest/gtest.h>

#include "rural_fixture.h"
#include "tx/rural/monthly_totals.h"

namespace tx::rural::test {
namespace {

TEST(MonthlyTotals, SharesCountOutsideLcdprModeOnly) {
  struct Case {
    int mode;
    long long property;
    const char* receipts;
  };
  // One entry of 1.000,00 in May for the property held at 50 %, besides the fixture's March.
  const Case cases[] = {{1, 1, "500"}, {2, 1, "1000"}, {1, 0, "1000"}, {1, 7, "1000"}};
  for (const Case& c : cases) {
    ReturnBuilder b = lcdprReturn();
    b.data.tables[15].front().set("TIPO_LANCA", Decimal(c.mode));
    b.add(19, {{"DT_LC", day(2, 5, 2021)}, {"TIPOCR", std::string("C")}, {"VALOR", D("1000")},
               {"NROIMO", Decimal(c.property)}});
    const MonthlyTotals t = SOMA_RUR(b.data);
    EXPECT_EQ(t.receipts[4], D(c.receipts)) << c.mode << " " << c.property;
    EXPECT_EQ(t.receipts[2], c.mode == 2 ? D("200") : D("100"));
    EXPECT_EQ(t.expenses[2], c.mode == 2 ? D("250") : D("125"));
  }
}

TEST(MonthlyTotals, GoIntoTheGridOfTheActivityInBrazil) {
  ReturnBuilder b = lcdprReturn();
  b.data.tables[15].front().set("I3_07OR", D("999"));
  b.add(19, {{"DT_LC", day(31, 12, 2021)}, {"TIPOCR", std::string("D")}, {"VALOR", D("10.50")}});
  b.add(19, {{"TIPOCR", std::string("D")}, {"VALOR", D("77")}});  // without a date: left out
  ASSERT_TRUE(applyMonthlyTotals(b.data));
  const Record& a = b.data.tables[15].front();
  EXPECT_EQ(a.num("I3_07OR"), Decimal());
  EXPECT_EQ(a.num("I3_03OR"), D("200"));
  EXPECT_EQ(a.num("I3_12OD"), D("10.50"));
  ReturnData none;
  EXPECT_FALSE(applyMonthlyTotals(none));
}

}  // namespace
}  // namespace tx::rural::test
