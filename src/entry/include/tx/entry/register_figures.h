// The figures of the register's lists: the footer counts of the register list and the updated
// tax or refund of the correction list (its Selic from tx/tax/late_payment.h). Pure.
#pragma once

#include <string>
#include <vector>

#include "tx/store/date.h"
#include "tx/store/decimal.h"

namespace tx::entry {

// What the footer needs of one register record.
struct RegisterRow {
  std::string USAPADRAO;  // "S" simplified model, "N" complete
  bool delivered = false; // RECIBOATU filled
  bool rural = false;     // TEMRURAL = "S"
};

struct RegisterFooter {
  int total = 0, delivered = 0, rural = 0, simple = 0, complete = 0;
  Decimal pctSimple, pctComplete;  // of simple + complete, 2 decimals (0 when both are 0)
  // The footer row: total (4 digits) + " Decla." + delivered + " Entregues", the percentages,
  // then delivered, rural and the simple and complete counts.
  std::string text() const;
};
RegisterFooter registerFooter(const std::vector<RegisterRow>& rows);

// One row of the updated tax and refund list.
struct Correction {
  Decimal IMPOSTO;  // the instalment of a tax to pay
  Decimal RESTITU;  // the refund
  Decimal CORRIGI;  // either one with the Selic added
};
// IMPPGRE < 0 is a refund; a tax is split into QTD_QUOTA instalments (0 counts as 1).
Correction correctedAmount(Decimal IMPPGRE, int QTD_QUOTA, Decimal selicPercent);

// A secret shown on screen: a fixed run of "*" (nothing of its length), blank when empty.
std::string masked(const std::string& clear);

}  // namespace tx::entry
