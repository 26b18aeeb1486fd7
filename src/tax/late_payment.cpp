// Business days, the Selic accumulation and the late-payment fine.
#include "tx/tax/late_payment.h"

namespace tx::tax {

bool isBusinessDay(Date d) {
  if (d.weekday() == 0 || d.weekday() == 6) return false;
  const int m = d.month(), day = d.day();
  return !(m == 12 && day == 31) && !(m == 1 && day == 1) && !(m == 5 && day == 1);
}

Date PROX_DIA(Date d) {
  if (d.empty()) return d;
  Date n = d.addDays(1);
  while (!isBusinessDay(n)) n = n.addDays(1);
  return n;
}

Date ULT_DIA(int month, int year, int offset) {
  const int index = year * 12 + (month - 1) + offset;  // the first of the month after the one asked
  Date d = Date::ymd(index / 12, index % 12 + 1, 1)->addDays(-1);
  while (!isBusinessDay(d)) d = d.addDays(-1);
  return d;
}

Date weekendToMonday(Date d) {
  if (d.empty()) return d;
  if (d.weekday() == 0) return d.addDays(1);
  if (d.weekday() == 6) return d.addDays(2);
  return d;
}

SelicInterest selicInterest(int sinceYearMonth, int payYearMonth, const SelicTable& selic) {
  SelicInterest r;
  if (monthIndex(payYearMonth) <= monthIndex(sinceYearMonth)) return r;
  r.percent = Decimal(1);
  const int lastNeeded = yearMonthOf(monthIndex(payYearMonth) - 1);
  for (auto it = selic.upper_bound(sinceYearMonth); it != selic.end() && it->first <= lastNeeded; ++it)
    r.percent += it->second;
  r.stale = lastNeeded > sinceYearMonth && (selic.empty() || selicStale(selic.rbegin()->first, payYearMonth));
  return r;
}

bool selicStale(int lastYearMonth, int payYearMonth) {
  return monthIndex(lastYearMonth) < monthIndex(payYearMonth) - 1;
}

long daysLate(Date due, Date payment) {
  if (due.empty() || payment.empty() || payment <= due) return 0;
  const long days = payment - PROX_DIA(due) + 1;
  return days > 0 ? days : 0;
}

Decimal lateFinePercent(const Edition& e, long days) {
  if (days <= 0) return {};
  return min(e.lateDailyFineRate * Decimal(static_cast<long long>(days)), e.lateFineCap);
}

LateCharges lateCharges(const Edition& e, Decimal principal, Date due, Date payment, int interestSinceYearMonth,
                        const SelicTable& selic) {
  LateCharges c;
  if (payment.empty()) return c;
  c.days = daysLate(due, payment);
  c.finePercent = lateFinePercent(e, c.days);
  const SelicInterest j = selicInterest(interestSinceYearMonth, yearMonth(payment), selic);
  c.interestPercent = j.percent;
  c.staleSelic = j.stale;
  c.fine = (principal * c.finePercent / Decimal(100)).truncate(2);
  c.interest = (principal * c.interestPercent / Decimal(100)).truncate(2);
  return c;
}

}  // namespace tx::tax
