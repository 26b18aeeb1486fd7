// Federal taxes paid late or in instalments: business days and due dates, the Selic interest of
// the monthly table (UFIRM) and the late-payment fine. Every updated amount (DARF forms, the
// carnê-leão arrears, the register's updated list) is computed here.
#pragma once

#include <map>

#include "tx/store/date.h"
#include "tx/store/decimal.h"
#include "tx/tax/edition.h"

namespace tx::tax {

// Banks take payments on weekdays other than 31 December, 1 January and 1 May.
bool isBusinessDay(Date d);
// PROX_DIA: the first business day after `d` (the empty date stays empty).
Date PROX_DIA(Date d);
// ULT_DIA (ULTIMO_DIA): the last business day of month (month + offset - 1) of `year`; the
// month wraps into the following years. offset 2 gives the due date of a monthly tax of `month`.
Date ULT_DIA(int month, int year, int offset);
// A payment date typed on a weekend moves to the Monday (VALI_DATA).
Date weekendToMonday(Date d);

// UFIRM: yyyymm -> the month's Selic in percent (TJM).
using SelicTable = std::map<int, Decimal>;

// "yyyymm" as a count of months, so that month arithmetic crosses years.
constexpr int monthIndex(int yearMonth) { return yearMonth / 100 * 12 + yearMonth % 100 - 1; }
constexpr int yearMonthOf(int index) { return index / 12 * 100 + index % 12 + 1; }
inline int yearMonth(Date d) { return d.year() * 100 + d.month(); }

struct SelicInterest {
  Decimal percent;     // interest in percent of the principal
  bool stale = false;  // the table ends before the month before payment (missing months add 0)
};

// ACHAJURO: the interest of an amount whose interest runs after month `sinceYearMonth` (the due
// month; for the quotas of the annual tax, the filing deadline's month) and that is paid in
// `payYearMonth`: the Selic of each month after `sinceYearMonth` up to the month before payment,
// plus 1 % for the payment month. Nothing when payment falls in or before `sinceYearMonth`.
SelicInterest selicInterest(int sinceYearMonth, int payYearMonth, const SelicTable& selic);

// Whether a table whose last month is `lastYearMonth` lacks the month before `payYearMonth`
// (a December table is current through January).
bool selicStale(int lastYearMonth, int payYearMonth);

// Days late of a payment due on `due`: counted from the first business day after the due date,
// that day included; 0 when paid by the due date.
long daysLate(Date due, Date payment);
// The late-payment fine in percent: 0.33 % a day late, at most 20 %.
Decimal lateFinePercent(const Edition& e, long days);

// CALCJU: what a principal due on `due` and paid on `payment` carries: the fine when paid late,
// and the Selic interest after month `interestSinceYearMonth` (the due month; for the quotas of
// the annual tax the deadline's month, so that a quota paid on time still carries its Selic).
// Each amount is cut after two decimals.
struct LateCharges {
  long days = 0;  // days late (daysLate)
  Decimal finePercent, interestPercent;
  Decimal fine, interest;
  bool staleSelic = false;  // the Selic table lacks a month the interest needs
};
LateCharges lateCharges(const Edition& e, Decimal principal, Date due, Date payment, int interestSinceYearMonth,
                        const SelicTable& selic);

}  // namespace tx::tax
