// The batch subcommands offices run from scripts: load, dump and calc of returns.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

namespace tx::shell {

// Where a batch command works: folders and terminal, as given on the command line.
struct BatchOptions {
  std::optional<std::string> programDir;  // else the start-up rule
  std::optional<std::string> dataDir;     // else the terminal's current folder (CONFIG)
  std::string terminal = "00";
};

// Prepares the store for a batch command: resolves and creates the program folder, reads the
// terminal's data folder. False (with the reason on `err`) when a folder is unusable.
bool prepareBatch(const BatchOptions& o, std::ostream& err);

// tx2022 load FILE: one line per return on `out`; exit status 0, or 1 when any return was bad.
int batchLoad(const std::string& file, std::ostream& out, std::ostream& err);
// tx2022 dump CPF: the return as one JSON line; 1 when the CPF is not in the register.
int batchDump(const std::string& cpf, std::ostream& out, std::ostream& err);

// tx2022 calc CPF | --all [--save]: one JSON line per return with the model, the discount, the
// balance, the quotas and every summary line; --save stores the totals as a final save does.
int batchCalc(const std::string& cpf, bool all, bool save, std::ostream& out, std::ostream& err);

// tx2022 codes TABLE FILE: replaces the rows of an installed code list of the program folder
// (the full municipality list with the tax authority's codes, say) by those of a file in the
// code-list format; nothing changes when the file has a bad line.
int batchCodes(const std::string& table, const std::string& file, std::ostream& out, std::ostream& err);

// tx2022 update-codes: brings the program folder's code lists up to the lists of this version
// (updateCodeLists): one JSON line per table it changed or kept, {"table": ..., "result":
// "replaced" | "created" | "kept" | "failed", "reason": ...}; exit status 1 when any failed.
int batchUpdateCodes(std::ostream& out, std::ostream& err);

// tx2022 check-doc KIND VALUE: the document number's check digits. Prints the number in its
// stored form and gives 0 when it is right; prints the system's message and gives 1 when not;
// 2 for an unknown KIND. Needs no folder.
int batchCheckDoc(const std::string& kind, const std::string& value, std::ostream& out, std::ostream& err);

}  // namespace tx::shell
