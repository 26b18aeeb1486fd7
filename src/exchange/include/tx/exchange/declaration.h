// The official program's document of one return (GERAR): built from the return's records and
// the result of the full recomputation, written and checked with pugixml.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tx/store/date.h"
#include "tx/store/return_data.h"
#include "tx/tax/calc.h"
#include "tx/tax/edition.h"

namespace tx::exchange {

// Everything GERAR reads besides the return itself.
struct DeclarationInput {
  const ReturnData* data = nullptr;       // the return's records (IMP01 ... IMP21)
  const tax::CalcResult* calc = nullptr;  // CALC of those records
  const tax::Edition* edition = &tax::edition2022();
  Date today;
  long secondsOfDay = 0;
  // BUSCA_CIDADE: the tax authority's municipality code for a name and a state ("" unknown).
  std::function<std::string(const std::string& name, const std::string& uf)> municipality;
  // The name of a country by its code ("" unknown).
  std::function<std::string(const std::string& code)> countryName;
  // The automatic-debit question (lines); answers "1" mark now, "2" do not, "3" do not ask
  // again. Without it nothing is asked (as after "3").
  std::function<std::string(const std::vector<std::string>&)> askDebit;
  // The namespace URI of the document, as the official program's own files in its data folder
  // give it (declarationNamespace); the document carries no xmlns while it is unknown.
  std::string xmlNamespace;
};

// What the export changes in the register once the document is placed.
struct RegisterChanges {
  bool clearAreaCode = false;  // DDDTEL held an invalid area code
  bool markDebit = false;      // the operator asked for automatic debit: DEBITAUT "S"
  Date delivered;              // DENTREGA
};

struct Declaration {
  std::string xml;                                 // the whole document, plain ASCII
  std::vector<std::vector<std::string>> messages;  // notices for the operator, in order
  RegisterChanges changes;
  int NROGAN = 0;     // capital-gain items written
  std::string error;  // why the document could not be built
  bool ok() const { return error.empty(); }
};

// GERAR: the whole document of the return.
[[nodiscard]] Declaration GERAR(const DeclarationInput& in);

}  // namespace tx::exchange
