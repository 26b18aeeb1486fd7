// tx2022 lcdpr and lcdpr-import: the LCDPR file of a return written and read from a script.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

namespace tx::shell {

struct LcdprRequest {
  std::string cpf;
  std::optional<std::string> out;  // folder of the file; else the program folder
};
// tx2022 lcdpr CPF [--out DIR]: writes LCDPR22-<CPF>.txt and prints its path. Exit status 1,
// nothing written, when data are missing or entries are dated outside the base year (each
// listed on stderr).
int batchLcdpr(const LcdprRequest& request, std::ostream& out, std::ostream& err);

struct LcdprImportRequest {
  std::string file;
  bool create = false;  // register the taxpayer when the folder does not have the CPF
};
// tx2022 lcdpr-import FILE [--create]: the whole file checked, then the return's rural
// properties, cash book and bank accounts replaced by its own in one save. Prints "OK CPF" or
// "ERRO FILE reason" (exit status 1).
int batchLcdprImport(const LcdprImportRequest& request, std::ostream& out, std::ostream& err);

// tx2022 rural-cashbook-import CPF FILE: the rural cash-book export file (the final result or the
// backup of the cash book) into a registered return, checked whole first; "OK CPF" or "ERRO FILE
// reason" (exit status 1).
int batchRuralCashBookImport(const std::string& cpf, const std::string& file, std::ostream& out, std::ostream& err);

}  // namespace tx::shell
