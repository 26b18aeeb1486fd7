// The carnê-leão program's export file (the file the official program also imports): the
// taxpayer, the occupation, the monthly amounts and the payments for work received from
// individuals, read whole and checked before anything is written; and what it gives a return.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tx/exchange/official_files.h"
#include "tx/store/return_data.h"

namespace tx::exchange {

struct CarneLeaoFile {
  std::string name;
  int year = 0;                        // header 11-14
  std::string cpf, taxpayer;           // record "01": 21-31, 32-84
  std::string occupation, register_;   // record "01": 92-94, 96-112
  // Records "02", one a month from January: rents, other income, abroad, cash-book expenses,
  // social security, tax paid.
  std::array<std::array<Decimal, 12>, 6> months{};
  int monthsRead = 0;
  // Records "03": one payment for work received from an individual.
  struct Work {
    Date date;
    std::string payer, beneficiary;
    Decimal value;
  };
  std::vector<Work> work;
  std::shared_ptr<ProblemSink> problems;
  bool ok() const { return !problems->first; }
  const FileProblem& problem() const { return *problems->first; }
};

// Reads the file; `baseYear` dates the monthly amounts and the payments. Problems (no record
// "01", a thirteenth month, a bad digit, a short line...) are kept in the result.
CarneLeaoFile readCarneLeaoFile(std::string_view bytes, const std::string& name, int baseYear);

// The file applied to the taxpayer's return held in memory: the register's occupation (CODAT
// "11", CDPRO, REGPROF), CAL_AUTO 1 and SO_REC, and the titular's income from individuals (kinds
// "F", "L", "E", "P", "I") replaced by the file's.
void applyCarneLeao(const CarneLeaoFile& file, ReturnData& data, int baseYear);

}  // namespace tx::exchange
