// The gain, reductions, exemptions and tax of one alienation (capital-gain table, kinds 1, 2, 3
// and 5) and of its monthly receipts, computed from its typed values and its cost parcels or
// operations. Pure: the records are given and changed in memory; nothing is asked or read.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tx/store/date.h"
#include "tx/store/decimal.h"
#include "tx/store/record.h"
#include "tx/tax/exercise.h"

namespace tx::gains {

enum class Kind { Property = 1, Movable = 2, Shares = 3, Worksheet = 4, Currency = 5 };

// What lies outside the alienation's own records.
struct GainContext {
  int baseYear = tax::kBaseYear;
  // The year's sales in dollars of the alienation's currency by its owner (kind 5), all the
  // owner's alienations of that currency together; nullopt when some of them has no dollar value.
  std::optional<Decimal> currencyDollarsOfYear;
};

// FPER_RED: the reduction percentage of Law 7.713 for a parcel acquired on `date`.
int FPER_RED(Date date, bool abroad);

// CALC_RED: the factors FR1 and FR2 of Law 11.196 for a parcel acquired on `acquired` of a good
// sold on `sale`, cut to 8 decimals (to 6 for sales up to 30/11/2005).
struct Factors {
  Decimal fr1, fr2;
  bool afterSale = false;  // "Data invalida. Posterior ao mes da venda": both set to 0
};
Factors CALC_RED(Date acquired, Date sale, bool abroad);

// The exemptions as one test each, used by the computation, the totals, the statements and the
// export alike.
bool smallValueApplies(const Record& a);       // PEQ_VALOR "S" within the kind's limit
bool singlePropertyApplies(const Record& a);   // UNIC_IMOV "S", USU_440 "N", 35.000 < value <= 440.000
Decimal smallValueLimit(const Record& a);      // 20.000 shares (type 1), else 35.000
bool abroad(const Record& a);                  // BEMBRASIL "N"
bool inInstalments(const Record& a);           // VEN_PRAZO "S" or an earlier year's alienation

// The funds that paid a movable abroad, in percent of its cost in dollars: CPORBR (national
// origin, rounded to 9 decimals) and CPORUS (foreign currency, the rest); both 0 without a cost.
struct OriginSplit {
  Decimal national, foreign;
};
OriginSplit originSplit(const Record& a);

// The values the computation works out besides the stored fields: the intermediate gains the
// statement and the export show.
struct GainSteps {
  Decimal resultI;         // RESUL_I
  Decimal returnCost;      // CUS_TORNA, exchanges with a return payment
  Decimal gain2, gain3, gain4;
  Decimal reinvestment;    // reduction for the amount applied in another residential property
  Decimal exemptRest;      // reduction of small value or of the only property
  Decimal currencyExempt;  // foreign currency in cash within the dollar limit
  Decimal taxAfterCredits; // tax less the tax withheld (shares) or paid abroad (movables)
  std::vector<std::string> warnings;
};

// FCALGAN ... MOSGAN: recomputes the alienation `a` with its IMP08 records `parcels` (cost
// parcels of a property, operations of shares and currency), storing every computed field.
GainSteps FCALGAN(Record& a, const std::vector<Record*>& parcels, const GainContext& ctx);

// The monthly values of one month of receipts (instalment sales).
struct MonthGain {
  Decimal received, brokerage, applied;
  Decimal net, cost, gain1, law7713, gain2, fr1, gain3, fr2, gain4, appliedReduction, taxable, tax;
};
MonthGain monthGain(const Record& a, int month, const GainSteps& steps);

// Answers to the exemption questions of the entry screen; nullopt is Esc or no answer, which
// never grants an exemption.
struct ExemptionAnswers {
  std::optional<bool> sameNatureAbove;     // "... é superior a R$ 35.000,00?"
  std::optional<bool> onlyProperty;        // the only property owned
  std::optional<bool> otherAlienation5y;   // "Nos últimos 5 anos foi efetuada outra alienação ..."
  std::optional<bool> reinvests;           // applies the price in a residential property in 180 days
};
// Sets the exemption flags of `a` from the answers and the limits; returns the messages shown.
std::vector<std::string> settleExemptions(Record& a, const ExemptionAnswers& answers, int propertiesListed);

// The purchasers of an alienation sold to several (`CPFNOME`: CPFs/CNPJs and names separated by
// commas, in any order; the i-th number goes with the i-th name).
struct Purchasers {
  std::vector<std::string> numbers, names;
  bool paired() const { return numbers.size() == names.size(); }
};
Purchasers purchasersOf(const std::string& CPFNOME);

}  // namespace tx::gains
