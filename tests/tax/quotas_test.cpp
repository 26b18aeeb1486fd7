// Quotas of the tax to pay and the automatic debit of a single quota.
#include <gtest/gtest.h>

#include "return_builder.h"
#include "tx/tax/quotas.h"

namespace tx::tax::test {
namespace {

const Edition& e = edition2022();

TEST(Quotas, NumberAndValue) {
  struct Case { const char* toPay; int chosen; int count; const char* value; } cases[] = {
      {"99.99", 0, 1, "99.99"},      // below 100.00: a single quota below 50.00
      {"100.00", 0, 2, "50.00"},
      {"100.00", 1, 1, "100.00"},
      {"1000.00", 0, 8, "125.00"},   // 20 allowed by value, at most 8
      {"380.00", 8, 7, "54.28"},     // 7 at most; 54.2857 cut
      {"380.00", 3, 3, "126.66"},
      {"0", 4, 0, "0"},
  };
  for (auto& c : cases) {
    QuotaChoice q = FQTD_QUOTA(e, D(c.toPay), c.chosen, false);
    EXPECT_EQ(q.count, c.count) << c.toPay << " " << c.chosen;
    EXPECT_EQ(q.value, D(c.value)) << c.toPay << " " << c.chosen;
  }
}

TEST(Quotas, FinalReturnWithADatePaysInOneQuota) {
  QuotaChoice q = FQTD_QUOTA(e, D("3000.00"), 3, true);
  EXPECT_EQ(q.count, 1);
  EXPECT_EQ(q.value, D("3000.00"));
  ASSERT_EQ(q.message.size(), 2u);
  EXPECT_EQ(q.message[1], "parcelamento em declaração final");
  EXPECT_TRUE(FQTD_QUOTA(e, D("3000.00"), 1, true).message.empty());
  EXPECT_FALSE(VE_QUOT(D("3000.00"), true, false));
  EXPECT_FALSE(VE_QUOT(D("3000.00"), false, true));
  EXPECT_FALSE(VE_QUOT(Decimal(), false, false));
  EXPECT_TRUE(VE_QUOT(D("0.01"), false, false));
}

TEST(Quotas, SingleQuotaDebitRule) {
  struct Case { Date today; Date delivered; int quotas; const char* debit; const char* after; bool refused; } cases[] = {
      {day(10, 5, 2022), {}, 1, "S", "S", false},                 // up to the last day
      {day(11, 5, 2022), day(9, 5, 2022), 1, "S", "S", false},    // delivered in time
      {day(11, 5, 2022), day(10, 5, 2022), 1, "S", "S", false},
      {day(11, 5, 2022), {}, 1, "S", "N", true},                  // not delivered
      {day(20, 5, 2022), day(12, 5, 2022), 1, "S", "N", true},    // delivered late
      {day(20, 5, 2022), {}, 2, "S", "S", false},                 // more quotas: allowed
      {day(20, 5, 2022), {}, 1, "N", "N", false},
  };
  for (auto& c : cases) {
    DebitDecision d = VEJA_UMA_QUOTA(e, c.debit, c.quotas, c.today, c.delivered);
    EXPECT_EQ(d.debit, c.after) << c.today.shown();
    EXPECT_EQ(!d.message.empty(), c.refused) << c.today.shown();
    if (c.refused) { EXPECT_EQ(d.message[0], "Não é permitido débito automático com uma quota após 10/05/2022"); }
  }
}

TEST(Quotas, InTheWholeReturn) {
  ReturnBuilder b;
  b.company("30000.00");                 // simplified: base 24,000 -> 1,800 - 1,713.58 = 86.42
  b.withTotals({{"QTD_QUOTA", D("4")}});
  b.withRegister({{"DEBITAUT", std::string("S")}});
  CalcResult r = b.calc(day(20, 5, 2022));
  EXPECT_EQ(r.i13(36), D("86.42"));
  EXPECT_EQ(r.QTD_QUOTA, 1);             // 86.42 / 50 = 1
  EXPECT_EQ(r.i13(37), D("86.42"));
  EXPECT_EQ(r.DEBITAUT, "N");            // one quota after 10/05 without delivery
  EXPECT_TRUE(r.has(Notice::SingleQuotaDebit));
  b.withRegister({{"DENTREGA", day(5, 5, 2022)}});
  EXPECT_EQ(b.calc(day(20, 5, 2022)).DEBITAUT, "S");
  // Nothing to pay: no quota and no debit.
  b.company("0", "5000.00");
  CalcResult none = b.calc();
  EXPECT_EQ(none.QTD_QUOTA, 0);
  EXPECT_EQ(none.i13(37), Decimal());
  EXPECT_EQ(none.DEBITAUT, "");
}

}  // namespace
}  // namespace tx::tax::test
