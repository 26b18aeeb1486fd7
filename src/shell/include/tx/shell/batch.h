// The batch subcommands offices run from scripts: load, dump and calc of returns.
#pragma once

#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tx/tax/calc.h"

#include "tx/reports/print_job.h"
#include "tx/tax/calc.h"

namespace tx::shell {

// Where a batch command works: folders and terminal, as given on the command line.
struct BatchOptions {
  std::optional<std::string> programDir;  // else the start-up rule
  std::optional<std::string> dataDir;     // else the terminal's current folder (CONFIG)
  std::string terminal = "00";
  bool readOnly = false;  // dump, calc without --save: nothing is created, folders must exist
};

// Prepares the store for a batch command: installs the batch operator (notices on `err`, every
// question answered with its cancelling answer), resolves and (unless read-only) creates the
// program folder, reads the terminal's data folder, and finishes a save this terminal left
// unfinished. False (with the reason on `err`) when a folder is unusable.
bool prepareBatch(const BatchOptions& o, std::ostream& err);

// What the computation needs from the program folder: the Selic table (UFIRM) and the dollar
// rate (DEFINE).
tax::CalcParams programCalcParams();

// The registered return of `cpf` for a batch command; nullopt, told on `err`, when the CPF is not
// 11 digits, the data folder has no return tables or they cannot be read, or the CPF is not in
// the register.
std::optional<ReturnData> readRegisteredReturn(const std::string& cpf, std::ostream& err);
// Country names by code, from the program folder's country table.
std::map<std::string, std::string> countryNames();

// The print job's settings that come from the program: years, terminal, work folder, today.
reports::JobSettings programJobSettings();

// tx2022 load FILE: one line per return on `out`; exit status 0, or 1 when any return was bad.
int batchLoad(const std::string& file, std::ostream& out, std::ostream& err);
// tx2022 dump CPF: the return as one JSON line; 1 when the CPF is not in the register.
int batchDump(const std::string& cpf, std::ostream& out, std::ostream& err);

// tx2022 calc CPF | --all [--save]: one JSON line per return with the model, the discount, the
// balance, the quotas and every summary line; --save stores the totals as a final save does.
int batchCalc(const std::string& cpf, bool all, bool save, std::ostream& out, std::ostream& err);

// tx2022 print CPF|--all --what N: the printout of one return or of every return of the register
// into the print file of the work folder, then into --txt FILE (the print file), --pdf FILE
// and/or the CUPS queue --printer QUEUE. One JSON line says what was written.
struct PrintRequest {
  std::string cpf;
  bool all = false;
  int what = 1;        // QUEIMP
  int set = 1;         // QUEPAG, the page set
  std::string pages;   // "1-4,9": the pages instead of the set's
  int copies = 1;
  int lines = 60;      // NROLINHAS
  std::string txt, pdf, printer;
};
int batchPrint(const PrintRequest& request, std::ostream& out, std::ostream& err);

// tx2022 codes TABLE FILE: replaces the rows of an installed code list of the program folder
// (the full municipality list with the tax authority's codes, say) by those of a file in the
// code-list format; nothing changes when the file has a bad line.
int batchCodes(const std::string& table, const std::string& file, std::ostream& out, std::ostream& err);

// What tx2022 export is told on its command line.
struct ExportRequest {
  std::string cpf;                      // one return, or
  bool all = false;                     // every return of the register
  bool index = false;                   // rebuild the official program's list of returns instead
  std::optional<std::string> out;       // the official program's data folder (else CONFIG's)
  std::optional<std::string> hashTool;  // program path or JSON array (else $TX2022_HASH_TOOL, else tx2022-hash)
  bool yes = false;                     // send returns with a cash problem or already delivered
  std::optional<int> sentStatus;        // status a sent return takes (else CONFIG's ENV_STAT/OPC_TRAN)
};

// tx2022 export CPF | --all [--out DIR]: one line per return, "OK CPF path" or "ERRO CPF reason";
// exit status 1 when any return was not sent. --index rebuilds iddeclaracoes.xml.
int batchExport(const ExportRequest& request, std::ostream& out, std::ostream& err);

// tx2022 gains CPF: each alienation of the return recomputed (gain, reductions, exemptions,
// bands, tax, months received) and each month of each worksheet of variable income, one JSON
// line each, then one line of the totals they give the summary; 1 when the CPF is not there.
int batchGains(const std::string& cpf, std::ostream& out, std::ostream& err);

// tx2022 mark [CPF...] [--all] [--off]: marks the CPFs (every return with --all; --off unmarks)
// for the bulk commands, then prints {"marked": [CPFs in register order]}; without CPFs or
// --all it only prints. Exit status 1 (nothing changed) when a CPF is not in the register.
struct MarkRequest {
  std::vector<std::string> cpfs;
  bool all = false, off = false;
};
int batchMark(const MarkRequest& request, std::ostream& out, std::ostream& err);
// tx2022 check CPF|--all: the pendency check of each return: one JSON line per note (code, grade,
// text, screen, page, record, column), then one line per return with its counts and verdict; the
// notes are saved in the return's notes table (personal notes kept). Exit status 1 when a return
// has errors, is not registered or could not be saved.
int batchCheck(const std::string& cpf, bool all, std::ostream& out, std::ostream& err);

// tx2022 update-codes: brings the program folder's code lists up to the lists of this version
// (updateCodeLists): one JSON line per table it changed or kept, {"table": ..., "result":
// "replaced" | "created" | "kept" | "failed", "reason": ...}; exit status 1 when any failed.
int batchUpdateCodes(std::ostream& out, std::ostream& err);

// tx2022 check-doc KIND VALUE: the document number's check digits. Prints the number in its
// stored form and gives 0 when it is right; prints the system's message and gives 1 when not;
// 2 for an unknown KIND. Needs no folder.
int batchCheckDoc(const std::string& kind, const std::string& value, std::ostream& out, std::ostream& err);

// --- import of the official program's files ---------------------------------------------------
// What tx2022 import is told on its command line.
struct ImportRequestOptions {
  std::vector<std::string> files;  // declaration files, receipts, or folders holding them
  bool receipts = false;           // only the receipt numbers, delivery date and notes
  bool preFilled = false;          // the tax authority's pre-filled return
  bool carneLeao = false;          // the carnê-leão program's export file
  bool create = false;             // register a taxpayer the folder does not have
  bool yes = false;                // import a final-estate or departure return of a folder
  bool rural = false;              // only the rural activity (import mode 4)
};
// tx2022 import FILE...: one line per file, "OK CPF" or "ERRO FILE reason"; exit status 1 when
// any file was not imported.
int batchImport(const ImportRequestOptions& request, std::ostream& out, std::ostream& err);

// What tx2022 receipts is told on its command line.
struct ReceiptsRequest {
  std::optional<int> year;              // BUSCAESTA of that exercise instead of the receipts
  std::optional<std::string> rotaJava;  // the official program's data folder (else CONFIG's ROTAJAVA)
};
// tx2022 receipts [--year Y]: the receipts of the transmitted returns (BUSCAREC) of every return
// delivered without a receipt number, or the summary of every return transmitted in year Y
// (BUSCAESTA, stored in ULTANOS); JSON lines.
int batchReceipts(const ReceiptsRequest& request, std::ostream& out, std::ostream& err);

}  // namespace tx::shell

// --- simulations of the tax screen -----------------------------------------------------------
namespace tx::shell {

// What tx2022 simulate is told: the return and the simulations asked (amounts as typed, with a
// decimal point; a balance may be negative, a refund).
struct SimulateRequest {
  std::string cpf;
  std::string balance;    // NSIMPOSTO: the income that would give this balance
  std::string deduction;  // NSDEDUCAO: the balance an extra deduction would leave (complete model)
  std::string income;     // NSRECEITA: the simplified discount and tax of this income
};
// tx2022 simulate CPF [--balance X] [--deduction X] [--income X]: one JSON line with the return's
// model and balance and the answer of each simulation asked; nothing stored changes. Exit status
// 1 when the CPF is not there, an amount is not a number, or a simulation is refused (its
// message on stderr).
int batchSimulate(const SimulateRequest& request, std::ostream& out, std::ostream& err);

}  // namespace tx::shell
