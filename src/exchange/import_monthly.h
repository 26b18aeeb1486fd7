// Private: the one writer of the income from individuals month by month that the import reads
// from a declaration file (records "22" and "49") and from the carnê-leão program's export file.
#pragma once

#include <array>
#include <string>

#include "tx/store/date.h"
#include "tx/store/decimal.h"
#include "tx/store/return_data.h"

namespace tx::exchange::detail {

// One column of monthly amounts: its income kind (I1_1), its classification (I1_41) and its
// description.
struct MonthlyColumn {
  const char* kind;
  const char* classification;
  const char* description;
};
using MonthlyColumns = std::array<MonthlyColumn, 6>;
using MonthlyAmounts = std::array<std::array<Decimal, 12>, 6>;  // column -> month

// The columns of a declaration file's monthly records: rents, other income, cash book, abroad,
// social security, tax paid.
extern const MonthlyColumns kDeclarationColumns;

extern const char* const kMonthNames[12];

// Writes one person's (`dependant` empty: the titular) monthly amounts as income records: the
// last three columns one record each with the year's total and the monthly values, the first
// three one record a month with a value, named description + " em " + the month.
void writeMonthlyIncome(ReturnData& data, const std::string& dependant, const MonthlyColumns& columns,
                        const MonthlyAmounts& amounts, int baseYear);

// One payment for work received from an individual: a record "Trabalho em " + the month.
void addWorkIncome(ReturnData& data, const std::string& dependant, Date received, const std::string& payer,
                   const std::string& beneficiary, Decimal value);

}  // namespace tx::exchange::detail
