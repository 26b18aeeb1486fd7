// Every alienation of a return recomputed and the totals the capital-gain table gives the
// summary of the return (SOMA_NTRIB with CALC_GRV).
#pragma once

#include <string>
#include <vector>

#include "tx/gains/alienation.h"
#include "tx/gains/variable_income.h"
#include "tx/store/return_data.h"
#include "tx/tax/exercise.h"

namespace tx::gains {

// One alienation as the computation left it.
struct AlienationOutcome {
  Record* record = nullptr;
  std::vector<Record*> parcels;  // its IMP08 records
  GainSteps steps;
};

// Recomputes every alienation (kinds 1, 2, 3, 5) of the return in place, in table order.
std::vector<AlienationOutcome> recomputeAlienations(ReturnData& data, int baseYear = tax::kBaseYear);

// SOMA_NTRIB: totals of the alienations (computed beforehand) and of the worksheets.
struct GainTotals {
  Decimal I3_04GCPVC, I3_04UNICC, I3_04REDUC, I3_04EXTRC;  // exempt parts carried
  Decimal I4_02, I4_11, I4_12;                              // exclusive taxation
  Decimal I13_46, I13_48;                                   // tax paid, Law 11.033 withholding
  Decimal VALFUTUR, CUSTOANO, CUSTOANT, ENTRADGP, ISENTNAO, TOTCORRET;  // cash analysis
  VariableIncomeTotals variable;
  // Per group (Brazil, abroad): tax of the year and the tax deferred to later years.
  struct Group {
    Decimal taxPaid, exempt, taxable, totalTax, taxOfYear, deferred;
    // Adds one alienation (kinds 1, 2, 3) to the group's consolidation.
    void add(const Record& alienation);
  } brazil, abroad;
  Decimal currencyGain, currencyTax;
};
GainTotals SOMA_NTRIB(const ReturnData& data, int baseYear = tax::kBaseYear);

// Whether the return has any record in the capital-gain table.
bool hasGainRecords(const ReturnData& data);

}  // namespace tx::gains
