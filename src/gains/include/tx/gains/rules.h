// The legal constants of capital gains and variable income, each with the act that sets it and
// the date from which it applies.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tx/store/date.h"
#include "tx/store/decimal.h"

namespace tx::gains {

// One band of the progressive capital-gain rates: gains above the previous band's limit up to
// `upTo` (the last band has no limit) pay `rate`.
struct GainBand {
  Decimal upTo;
  Decimal rate;
};

struct GainRules {
  // Progressive rates on capital gains of alienations from `progressiveFrom` on.
  Date progressiveFrom;
  std::array<GainBand, 4> bands;
  Decimal flatRate;              // alienations before progressiveFrom
  Decimal realEstateFundRate;    // quotas of real-estate funds before progressiveFrom
  // Law 7.713: 5 % per year of holding before 1989, 100 % up to 1969.
  int reductionLastYear = 1988;  // a parcel of this year reduces 5 %
  int reductionFullYear = 1969;  // a parcel of this year or before reduces 100 %
  // Law 11.196 art. 40: monthly factors FR1 and FR2 and the dates that delimit them.
  Decimal fr1Monthly, fr2Monthly;
  Date factorsCountFrom;         // months are counted from 01/01/1996
  Date fr1From, fr1Until;        // sales from 14/10/2005 up to 30/11/2005 use FR1 only
  // Small value (Law 9.250 art. 22 as worded by Law 11.196 art. 38), per month and nature.
  Decimal smallValue;            // goods and rights in general
  Decimal smallValueShares;      // shares (participation type 1)
  // The only property (Law 9.250 art. 23).
  Decimal singlePropertyLimit;
  // Foreign currency in cash (MP 2.158-35 art. 24 par. 2): sales of the year in dollars.
  Decimal currencyExemptDollars;
  // Variable income (Law 11.033 art. 2 and Law 8.668 art. 18).
  Decimal commonRate, dayTradeRate, fundRate;
};

// A constant as the office reads it, with the act and the date it applies from.
struct RuleInfo {
  std::string name;
  std::string value;
  Date since;
  std::string source;
};

// The rules of base year 2021.
const GainRules& gainRules();
// Every constant above with its source, for listings and documentation.
const std::vector<RuleInfo>& gainRuleSources();

}  // namespace tx::gains
