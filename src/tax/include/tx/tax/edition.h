// The constants of one edition of the return (exercise 2022, base year 2021), held as data.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tx/store/date.h"
#include "tx/store/decimal.h"
#include "tx/tax/exercise.h"

namespace tx::tax {

// One bracket of a progressive table: bases up to `upTo` (inclusive) pay `rate` minus
// `deduction`. The last bracket has no upper limit (upTo is ignored).
struct Bracket {
  Decimal upTo;
  Decimal rate;
  Decimal deduction;
};

// Four taxed brackets above the exempt one (brackets 2 ... 5).
struct ProgressiveTable {
  Decimal exemptUpTo;               // NBASEAN1 / NBASEME1
  std::array<Bracket, 4> brackets;  // upTo of bracket k is the exempt limit of k + 1
};

struct Edition {
  int exercise = kExercise;
  int baseYear = kBaseYear;

  ProgressiveTable annual;    // NBASEAN1..4, NDEDUAN1..4
  ProgressiveTable monthly;   // NBASEME1..4, NDEDUME1..4 (partial years, carnê-leão)
  std::array<Decimal, 4> rraDeductions;  // NDEDURRA1..4, accumulated income

  Decimal dependantYear;      // NVALDEPANO
  Decimal dependantMonth;     // NVALDEPEN
  Decimal educationCap;       // NVALESCOL, per person
  Decimal simplifiedRate;     // 20 %
  Decimal simplifiedCap;      // NDESCPRAD
  Decimal over65Month;        // NVALAPOSE
  Decimal over65Year;         // NVALAPOSA
  Decimal pensionCapRate;     // 12 % of total taxable income
  Decimal incentiveRate;      // 6 % of the tax due
  Decimal directFundRate;     // 3 % for each fund's direct donation
  Decimal onePercentRate;     // 1 % for codes 45 and 46
  int cashAlertDefault = 10;  // INDALERTA

  Date filingDeadline;        // DDIAENTRA
  Date lastSingleQuotaDebit;  // DDIADEBA
  std::array<Date, 8> quotaDueDates;  // VCTO1 ... VCTO8
  Decimal minimumQuota;       // 50.00
  int maxQuotas = 8;

  // Constants of the inverse computation of the simplified model.
  Decimal simplifiedCapTaxFloor;  // 8,127.07: a tax from which the discount is at its cap

  // Monthly breakdowns of the list editor: the dollar rate of each month of the base year
  // (value / rate gives the dollar column) and the employer's share of a domestic employee's
  // social security (value x share).
  std::array<Decimal, 12> monthlyDollarRates{};
  Decimal domesticEmployerShare;
  // Payment forms (DARF): late payment and late filing.
  Decimal lateDailyFineRate;       // 0.33 % of the principal a day late
  Decimal lateFineCap;             // at most 20 %
  Decimal lateFilingMonthlyRate;   // 1 % of the tax due a month late
  Decimal lateFilingMinimum;       // 165.74
  Decimal lateFilingCap;           // at most 20 % of the tax due
  Decimal darfMinimum;             // 10.00: a smaller DARF is not paid

  std::string childrenNationalFund;  // CNPJ of the national children's fund
  std::string elderlyNationalFund;   // CNPJ of the national elderly fund
};

// The edition this program serves.
const Edition& edition2022();

}  // namespace tx::tax
