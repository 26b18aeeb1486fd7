// Quotas of the tax to pay and the automatic-debit rule for a single quota.
#pragma once

#include <string>
#include <vector>

#include "tx/store/date.h"
#include "tx/store/decimal.h"
#include "tx/tax/edition.h"

namespace tx::tax {

// The most quotas a tax to pay allows: toPay / 50.00, at most 8, and 1 when that is 0.
int maxQuotas(const Edition& e, Decimal toPay);

struct QuotaChoice {
  int count = 0;        // QTD_QUOTA
  Decimal value;        // I13_37
  std::vector<std::string> message;  // the final return's refusal of instalments
};

// FQTD_QUOTA / FPARCELA: the chosen number (0: none) kept when allowed, else the most allowed;
// a final return with a partition or deed date pays in one quota.
QuotaChoice FQTD_QUOTA(const Edition& e, Decimal toPay, int chosen, bool finalWithDate);

// VE_QUOT: the quota field can be entered only with tax to pay outside final and departure
// returns.
bool VE_QUOT(Decimal toPay, bool final, bool departure);

struct DebitDecision {
  std::string debit;  // DEBITAUT after the rule
  std::vector<std::string> message;
};

// VEJA_UMA_QUOTA: automatic debit with a single quota only up to the last day (10/05/2022), or
// afterwards when the return was delivered by then.
DebitDecision VEJA_UMA_QUOTA(const Edition& e, const std::string& debit, int quotas, Date today, Date delivered);

}  // namespace tx::tax
