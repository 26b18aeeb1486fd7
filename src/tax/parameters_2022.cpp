// The constants of the exercise (tx/tax/exercise.h): tax tables, deduction limits, deadlines.
#include "tx/tax/edition.h"

namespace tx::tax {
namespace {

Decimal D(const char* s) { return *Decimal::parse(s); }
Date day(int y, int m, int d) { return *Date::ymd(y, m, d); }

Edition build() {
  Edition e;
  e.exercise = kExercise;
  e.baseYear = kBaseYear;

  e.annual.exemptUpTo = D("22847.76");
  e.annual.brackets = {{{D("33919.80"), D("0.075"), D("1713.58")},
                        {D("45012.60"), D("0.15"), D("4257.57")},
                        {D("55976.16"), D("0.225"), D("7633.51")},
                        {Decimal(), D("0.275"), D("10432.32")}}};
  e.monthly.exemptUpTo = D("1903.99");
  e.monthly.brackets = {{{D("2826.66"), D("0.075"), D("142.80")},
                         {D("3751.06"), D("0.15"), D("354.80")},
                         {D("4664.68"), D("0.225"), D("636.13")},
                         {Decimal(), D("0.275"), D("869.36")}}};
  e.rraDeductions = {D("142.79850"), D("354.79725"), D("636.12600"), D("869.36000")};

  e.dependantYear = D("2275.08");
  e.dependantMonth = D("189.59");
  e.educationCap = D("3561.50");
  e.simplifiedRate = D("0.20");
  e.simplifiedCap = D("16754.34");
  e.over65Month = D("1903.98");
  e.over65Year = D("22847.76");
  e.pensionCapRate = D("0.12");
  e.incentiveRate = D("0.06");
  e.directFundRate = D("0.03");
  e.onePercentRate = D("0.01");
  e.cashAlertDefault = 10;

  auto inExercise = [](DayMonth d) { return day(kExercise, d.month, d.day); };
  e.filingDeadline = inExercise(kFilingDeadline);
  e.lastSingleQuotaDebit = inExercise(kLastSingleQuotaDebit);
  for (int q = 0; q < 8; ++q) e.quotaDueDates[q] = inExercise(kQuotaDue[q]);
  e.minimumQuota = D("50.00");
  e.maxQuotas = 8;
  e.simplifiedCapTaxFloor = D("8127.07");
  e.monthlyDollarRates = {D("4.0943"), D("4.1616"), D("4.3157"), D("4.7355"), D("5.2573"), D("5.8223"),
                          D("5.1877"), D("5.3485"), D("5.3846"), D("5.2722"), D("5.6166"), D("5.4848")};
  e.domesticEmployerShare = D("0.314286");
  e.lateDailyFineRate = D("0.33");
  e.lateFineCap = D("20");
  e.lateFilingMonthlyRate = D("1");
  e.lateFilingMinimum = D("165.74");
  e.lateFilingCap = D("20");
  e.darfMinimum = D("10.00");
  e.childrenNationalFund = "19091798000152";
  e.elderlyNationalFund = "19091758000100";

  return e;
}

}  // namespace

const Edition& edition2022() {
  static const Edition e = build();
  return e;
}

}  // namespace tx::tax
