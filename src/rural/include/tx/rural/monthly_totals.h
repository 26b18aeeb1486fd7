// The monthly receipts and expenses of the rural activity in Brazil from its cash-book entries.
#pragma once

#include <array>

#include "tx/store/return_data.h"

namespace tx::rural {

// Twelve months of receipts and expenses (index 0 is January).
struct MonthlyTotals {
  std::array<Decimal, 12> receipts, expenses;
};

// Whether the return keeps its rural cash book for the LCDPR: TIPO_LANCA 2 in the activity
// record of Brazil.
bool lcdprMode(const ReturnData& data);

// SOMA_RUR: each dated entry of the cash book (IMP19) adds its amount to the receipts ("C") or
// the expenses ("D") of its month. Outside LCDPR mode an entry naming one of the properties of
// Brazil (NROIMO 1 ... their count, in table order) counts with the taxpayer's share of it
// (I2R_04 %, rounded to cents); an entry without a property, or naming one beyond the list,
// counts whole. In LCDPR mode every entry counts whole.
MonthlyTotals SOMA_RUR(const ReturnData& data);

// Writes SOMA_RUR into the monthly grid (I3_mmOR / I3_mmOD) of the activity record of Brazil;
// false when the return has no such record.
bool applyMonthlyTotals(ReturnData& data);

// The activity record (IMP15) of Brazil or abroad; nullptr when missing.
const Record* activityRecord(const ReturnData& data, bool brazil);
Record* activityRecord(ReturnData& data, bool brazil);

// Whether a record of a rural table (ATV_BRASIL) belongs to the activity in Brazil; a blank flag
// counts as Brazil.
bool inBrazil(const Record& r);

}  // namespace tx::rural
