// Sending a return to the official program (PREPARA): recomputation, the document, its
// placement and the register's changes after sending.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tx/exchange/official_folder.h"
#include "tx/store/return_data.h"
#include "tx/tax/calc.h"

namespace tx::exchange {

// How an export runs: the official program's folder and hash tool, the status for returns
// sent, and the operator's answers (absent in batch).
struct ExportSettings {
  OfficialFolder official;
  int ENV_STAT = 0;  // 1: a sent return takes the status OPC_TRAN
  int OPC_TRAN = 0;
  tax::CalcParams params;
  // Yes/no questions before sending (negative cash balance, return already delivered). Without
  // it such a return is not sent.
  std::function<bool(const std::vector<std::string>&)> confirm;
  // The automatic-debit question (see DeclarationInput::askDebit).
  std::function<std::string(const std::vector<std::string>&)> askDebit;
};

struct ExportOutcome {
  std::string cpf;
  std::string name;                                // the taxpayer's name (PREPARA: from the register)
  bool ok = false;
  std::string path;                                // the placed document
  std::vector<std::string> error;                  // the message when not sent
  std::vector<std::vector<std::string>> messages;  // notices met on the way
  int NROGAN = 0;
};

// The tax authority's municipality codes and the country names, read once from the program
// folder's tables (TABMUNI, TAB_MUNI, TABPAIS).
class ReferenceNames {
 public:
  ReferenceNames();
  std::string municipality(const std::string& name, const std::string& uf) const;
  std::string country(const std::string& code) const;

 private:
  std::map<std::string, std::string> municipalities_;  // folded upper-case name + UF -> code
  std::map<std::string, std::string> countries_;
};

// Exports a return held in memory (an open return, or one read by the batch): recomputes it,
// builds the document, places it and, only when placed, writes the register's changes (delivery
// date, automatic debit, a cleared area code, the status of sent returns) under record locks.
[[nodiscard]] ExportOutcome exportReturn(const ReturnData& data, const ExportSettings& settings,
                                         const ReferenceNames& names);

// Reads the return of `cpf` from the current data folder and exports it.
[[nodiscard]] ExportOutcome PREPARA(const std::string& cpf, const ExportSettings& settings,
                                    const ReferenceNames& names);

}  // namespace tx::exchange
