// The progressive tables of 2022: annual, partial-year, monthly and accumulated income.
#include <gtest/gtest.h>

#include "return_builder.h"
#include "tx/tax/progressive.h"

namespace tx::tax::test {
namespace {

const Edition& e = edition2022();

TEST(AnnualTable, BracketEdgesAndTruncation) {
  struct Case { const char* base; const char* tax; } cases[] = {
      {"0", "0"},
      {"22847.76", "0"},           // top of the exempt bracket
      {"22847.77", "0.00"},        // 1713.58275 - 1713.58 = 0.00275 -> cut to 0.00
      {"33919.80", "830.40"},      // 2543.985 - 1713.58 = 830.405 -> 830.40 (cut, not rounded)
      {"33919.81", "830.40"},      // 15 %: 5087.9715 - 4257.57 = 830.4015 -> 830.40
      {"45012.60", "2494.32"},     // 6751.89 - 4257.57
      {"55976.16", "4961.12"},     // 22.5 %: 12594.636 - 7633.51 = 4961.126 -> 4961.12
      {"60000.00", "6067.68"},     // 16500 - 10432.32
      {"83245.66", "12460.23"},    // 22892.5565 - 10432.32 = 12460.2365 -> 12460.23
  };
  for (auto& c : cases) EXPECT_EQ(annualTax(e, D(c.base)), D(c.tax)) << c.base;
}

TEST(PartialYear, ThreeMonthTableOfAFinalReturn) {
  // Limits x 3: 5,711.97 / 8,479.98 / 11,253.18 / 13,994.04; deductions 428.40 / 1,064.40 /
  // 1,908.39 / 2,608.08.
  struct Case { const char* base; const char* tax; } cases[] = {
      {"5711.97", "0"},
      {"8479.98", "207.59"},    // trunc2(635.9985) = 635.99 - 428.40
      {"11253.18", "623.57"},   // trunc2(1687.977) = 1687.97 - 1064.40
      {"13994.04", "1240.26"},  // trunc2(3148.659) = 3148.65 - 1908.39
      {"30000.00", "5641.92"},  // 8250.00 - 2608.08
  };
  for (auto& c : cases) EXPECT_EQ(CALC_PARCIAL(e, D(c.base), 3), D(c.tax)) << c.base;
}

TEST(PartialYear, NeverBelowZeroJustAboveTheExemptLimit) {
  // trunc2(5711.98 x 0.075) = trunc2(428.3985) = 428.39, less 428.40 would be -0.01.
  EXPECT_EQ(CALC_PARCIAL(e, D("5711.98"), 3), Decimal());
  EXPECT_EQ(CALC_PARCIAL(e, D("5720.00"), 3), D("0.60"));  // 429.00 - 428.40
}

TEST(PartialYear, TwelveMonthsGivesTheMonthlyTableTimesTwelve) {
  // 60,000 in 12 months: trunc2(16500) - 869.36 x 12 = 6,067.68, as the annual table.
  EXPECT_EQ(CALC_PARCIAL(e, D("60000"), 12), D("6067.68"));
}

TEST(MonthlyTable, CarneLeaoMonths) {
  struct Case { const char* base; const char* tax; } cases[] = {
      {"1903.99", "0"},
      {"3000.00", "95.20"},    // 450.00 - 354.80
      {"5000.00", "505.64"},   // 1375.00 - 869.36
      {"4620.82", "403.55"},   // 1039.6845 - 636.13 = 403.5545
      {"2826.66", "69.19"},    // 211.9995 - 142.80 = 69.1995 -> round4 69.1995 -> 69.19
  };
  for (auto& c : cases) EXPECT_EQ(monthlyTax(e, D(c.base)), D(c.tax)) << c.base;
}

TEST(AccumulatedIncome, ExclusiveTaxation) {
  // 60,000 over 12 months: monthly base 5,000 (bracket 5): 16,500 - 869.36 x 12 = 6,067.68.
  EXPECT_EQ(rraTax(e, D("60000"), D("12")), D("6067.68"));
  // 30,000 over 10.5 months: monthly 2,857.1429 (bracket 3): 4,500 - 354.79725 x 10.5 = 774.628...
  EXPECT_EQ(rraTax(e, D("30000"), D("10.5")), D("774.62"));
  // Monthly base within the exempt bracket.
  EXPECT_EQ(rraTax(e, D("19000"), D("10")), Decimal());
  EXPECT_EQ(rraTax(e, D("19000"), Decimal()), Decimal());
}

}  // namespace
}  // namespace tx::tax::test
