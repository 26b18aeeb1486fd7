// The progressive tables: tax of a year, of a partial year, of a month, of accumulated income.
#pragma once

#include "tx/store/decimal.h"
#include "tx/tax/edition.h"

namespace tx::tax {

// trunc2(x): the tax rules' cut to cents, DESPREZA(x, 15, 2).
Decimal trunc2(Decimal x);
// Ordinary money rounding to cents.
Decimal round2(Decimal x);

// Tax of a yearly base with the annual table: 0 up to the exempt limit, then
// trunc2(B x rate - deduction) of the bracket that holds B (upper limits inclusive).
Decimal annualTax(const Edition& e, Decimal base);

// Tax of a base for a year of `months` months (final and departure returns): the monthly table
// with limits and deductions multiplied by the months; trunc2(B x rate) - deduction x months,
// never below zero.
Decimal CALC_PARCIAL(const Edition& e, Decimal base, int months);

// Tax of one month with the monthly table (carnê-leão): trunc2(B x rate - deduction).
Decimal monthlyTax(const Edition& e, Decimal base);

// Tax of accumulated income taxed exclusively: total base `total` over `months` months (one
// decimal allowed). The bracket is chosen by the monthly base round(total / months, 4);
// tax = trunc2(total x rate - NDEDURRA x months), 0 in the first bracket.
Decimal rraTax(const Edition& e, Decimal total, Decimal months);

}  // namespace tx::tax
