// Business days, the Selic interest and the late-payment fine of taxes paid late.
#include <gtest/gtest.h>

#include "return_builder.h"
#include "tx/tax/late_payment.h"

namespace tx::tax {
namespace {

using test::D;
using test::day;

// The monthly Selic of the shipped table, May to August 2022.
const SelicTable kSelic = {{202205, D("1.03")}, {202206, D("1.02")}, {202207, D("1.03")}, {202208, D("1.17")}};

TEST(BusinessDays, WeekendsAndTheHolidaysBanksCloseOn) {
  struct Case { Date after, next; } next[] = {
      {day(29, 7, 2022), day(1, 8, 2022)},   // Friday -> Monday
      {day(30, 12, 2021), day(3, 1, 2022)},  // 31/12 and 1/1 closed, 2/1/2022 a Sunday
      {day(29, 12, 2022), day(30, 12, 2022)},
      {day(30, 4, 2024), day(2, 5, 2024)},   // 1 May on a Wednesday
      {day(29, 4, 2022), day(2, 5, 2022)},   // Saturday 30/4, Sunday 1/5
  };
  for (const auto& c : next) EXPECT_EQ(PROX_DIA(c.after), c.next) << c.after.shown();
  struct Last { int month, year, offset; Date last; } last[] = {
      {11, 2022, 1, day(30, 11, 2022)},  // Wednesday
      {12, 2021, 1, day(30, 12, 2021)},  // 31/12 (Friday) is never a due date
      {12, 2023, 1, day(29, 12, 2023)},  // 31/12/2023 a Sunday, 30/12 a Saturday
      {4, 2021, 1, day(30, 4, 2021)},
      {4, 2022, 2, day(31, 5, 2022)},    // April's monthly tax is due at the end of May
      {12, 2021, 2, day(31, 1, 2022)},   // December's in the next January
      {7, 2022, 1, day(29, 7, 2022)},    // 31/7/2022 a Sunday
  };
  for (const auto& c : last) EXPECT_EQ(ULT_DIA(c.month, c.year, c.offset), c.last) << c.month << "/" << c.year;
  EXPECT_EQ(weekendToMonday(day(30, 7, 2022)), day(1, 8, 2022));
  EXPECT_EQ(weekendToMonday(day(31, 7, 2022)), day(1, 8, 2022));
}

TEST(SelicInterest, MonthsAfterTheStartUpToTheMonthBeforePaymentPlusOnePercent) {
  struct Case { int since, pay; const char* percent; bool stale; } cases[] = {
      {202205, 202205, "0", false},      // paid in the start month: nothing
      {202205, 202204, "0", false},
      {202205, 202206, "1", false},      // the payment month's 1 % only
      {202205, 202207, "2.02", false},   // June + 1 %
      {202205, 202209, "4.22", false},   // June, July, August + 1 %
      {202205, 202211, "4.22", true},    // the table lacks September and October
      {202112, 202201, "1", false},      // across the year
  };
  for (const auto& c : cases) {
    SelicInterest j = selicInterest(c.since, c.pay, kSelic);
    EXPECT_EQ(j.percent, D(c.percent)) << c.since << " -> " << c.pay;
    EXPECT_EQ(j.stale, c.stale) << c.since << " -> " << c.pay;
  }
  EXPECT_FALSE(selicStale(202207, 202208));
  EXPECT_TRUE(selicStale(202206, 202208));
  EXPECT_FALSE(selicStale(202212, 202301));  // December is the previous month in January
  EXPECT_TRUE(selicStale(202211, 202301));
}

TEST(LateFine, ADayIsPointThirtyThreePercentUpToTwentyFromTheFirstBusinessDayAfterTheDueDate) {
  const Edition& e = edition2022();
  struct Case { Date due, pay; long days; const char* fine; } cases[] = {
      {day(31, 1, 2022), day(10, 2, 2022), 10, "3.30"},   // from 01/02, that day included
      {day(31, 1, 2022), day(31, 1, 2022), 0, "0"},
      {day(31, 1, 2022), day(1, 2, 2022), 1, "0.33"},
      {day(31, 1, 2022), day(1, 4, 2022), 60, "19.80"},
      {day(31, 1, 2022), day(2, 4, 2022), 61, "20"},      // 20.13 % capped
      {day(31, 1, 2022), day(15, 4, 2022), 74, "20"},
      {day(29, 7, 2022), day(1, 8, 2022), 1, "0.33"},     // due on a Friday, paid on the Monday
  };
  for (const auto& c : cases) {
    EXPECT_EQ(daysLate(c.due, c.pay), c.days) << c.pay.shown();
    EXPECT_EQ(lateFinePercent(e, c.days), D(c.fine)) << c.pay.shown();
  }
}

TEST(LateCharges, AmountsAreCutAfterTwoDecimals) {
  // 333.33 due 31/05/2022, paid 10/06: 10 days (3.30 % = 10.99989) and 1 % (3.3333).
  LateCharges c = lateCharges(edition2022(), D("333.33"), day(31, 5, 2022), day(10, 6, 2022), 202205, kSelic);
  EXPECT_EQ(c.fine, D("10.99"));
  EXPECT_EQ(c.interest, D("3.33"));
  EXPECT_FALSE(c.staleSelic);
}

}  // namespace
}  // namespace tx::tax
