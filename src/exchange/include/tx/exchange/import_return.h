// Importing the returns and receipts the official program keeps: a declaration file becomes a
// return (built whole in memory, then written with the save of returns), a receipt updates the
// register and the pending notes, and the transmitted-returns folder is searched by CPF
// (BUSCAREC) or summarised by year (BUSCAESTA).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tx/exchange/official_files.h"
#include "tx/store/date.h"
#include "tx/store/return_data.h"

namespace tx::exchange {

// The import menu's modes this version reads.
enum class ImportMode {
  Full = 1,       // the whole return
  Receipts = 3,   // receipt numbers, delivery date and pending notes only
  Rural = 4,      // the rural activity only
  PreFilled = 5,  // the tax authority's pre-filled return
  CarneLeao = 10, // the carnê-leão program's export file
};

// What the import looks up in the reference tables and asks the operator. Without a question
// function every question gets its cancelling answer.
struct ImportHelpers {
  std::function<std::string(const std::string& code)> occupation;  // OCUPACAO text of CDPRO
  std::function<std::string(const std::string& code)> nature;      // CODNATUR text of CODAT
  std::function<std::string(const std::string& number, const std::string& cnpj)> bankName;  // BANCOS
  // The non-deductible expense text (DESPBEM of CODBENS) of an asset's group and code ("0101").
  std::function<std::string(const std::string& groupAndCode)> assetExpense;
  std::function<bool(const std::vector<std::string>&)> ask;   // yes/no
  std::function<void(const std::vector<std::string>&)> tell;  // a notice
  std::function<Decimal()> dollarRate;  // VAL_DOLAR of the settings (rural results abroad)
};

struct ImportRequest {
  const DeclarationFile* file = nullptr;
  const ReceiptFile* receipt = nullptr;  // the .REC beside the file, when there is one
  const ReturnData* existing = nullptr;  // the taxpayer's return in the folder, when there is one
  ImportMode mode = ImportMode::Full;
  const Clock* clock = nullptr;
  ImportHelpers helpers;
};

struct ImportResult {
  ReturnData data;                 // the whole return to save
  std::optional<FileProblem> problem;  // the file's content is wrong: nothing is saved
  std::string refusal;             // the file is right but is not imported (why)
  bool currentExercise = false;
  std::vector<int> tables;         // the tables the import replaces (empty: every return table)
  bool ok() const { return !problem && refusal.empty(); }
};

// Builds the imported return of one declaration file (CONV_DECL, CONV_NOVOS): nothing is
// written. With an assetExpense look-up the assets' non-deductible expenses (IMP10, one a month
// of 1/120 of the current value) and their year's total DESPNAO are rebuilt. The whole file is read and checked first; a short line, a field that is not a
// number, a file without its end record "T9" give the problem with the file and line.
[[nodiscard]] ImportResult buildImportedReturn(const ImportRequest& request);

// A receipt applied to a return held in memory: delivery date, rectification count and the
// pending notes (IMP11, CODERR 0; a note already there is not added twice).
void applyReceipt(const ReceiptFile& receipt, int exercise, ReturnData& data, bool lookup = false);

// The transmitted-returns folder of the official program for `exercise` (four digits; 0: the
// folder of ROTAJAVA itself): ROTAJAVA up to its "APLICACAO" component (any case) + "TRANSMITIDAS".
// The year is replaced only in the last component of the program's folder (".../IRPF2022").
// Empty (with `why`) when ROTAJAVA is empty, has no APLICACAO, or that component has no year.
std::string transmittedFolder(const std::string& ROTAJAVA, int exercise, std::string* why = nullptr);

// A candidate of the marking list (LISNOME).
struct Candidate {
  std::string path, file;  // full path and file name
  std::string cpf, name;
  std::string origin;      // "ORIGI...", "Final", "Saida", "Pre" + name part + year
  int year = 0;
  bool rectification = false;
  std::vector<std::string> notes;  // why a file was left out of the list
};

// LEIA_DISCO steps 2-5: the declaration files of a folder (.DBK, .DEC, .BAK, any case) of the
// base year or the exercise, one entry per file whose second line is the identification; a
// rectification takes the place of the first return of the same CPF. `skipped` gets a line per
// file left out.
std::vector<Candidate> listCandidates(const std::string& folder, ImportMode mode, int exercise,
                                      std::vector<std::string>* skipped = nullptr);

// The outcome of importing one file into the current data folder.
struct FileImport {
  std::string file;
  std::string cpf;
  bool ok = false;
  std::string error;  // the reason, in the system's words
  std::vector<std::string> notices;
};

// FAZCONV: imports one declaration file (or a receipt, by its extension) into the current data
// folder with the save of returns: all or nothing. A taxpayer whose return is open on another
// terminal is not imported (named in the error); a save that cannot take the tables fails.
// A taxpayer not in the register is created only with `createMissing` (the operator's "S" to
// "Cria assim mesmo com um cadastro incompleto?").
[[nodiscard]] FileImport importFile(const std::string& path, ImportMode mode, const ImportHelpers& helpers,
                                    const Clock& clock, bool createMissing = false);

// The look-ups of the program folder's reference tables (OCUPACAO, CODNATUR, BANCOS).
ImportHelpers referenceHelpers();

// BUSCAREC mode 1: the receipt of the taxpayer's transmitted return.
struct ReceiptLookup {
  bool found = false;
  std::string cpf, file;
  std::string NRORECIBO, RECIBOATU, RECIBOANT;
  Date DENTREGA;
  std::string RETIFICA;
  int NRETIF = 0;
  std::vector<std::string> notes;
  std::string error;
};
// Looks for CPF*.DEC in the transmitted folder (mode 2: the folder two exercises back, only the
// receipt at 102-111 into RECIBOANT).
ReceiptLookup BUSCAREC(const std::string& cpf, int mode, const std::string& ROTAJAVA, int exercise);

// The receipts fetched for the data folder's returns delivered without one (BUSCAREC of each):
// found ones are saved into the register (and their notes into the pending notes of a return
// that has some), all in one save.
struct ReceiptFetched {
  ReceiptLookup lookup;
  bool saved = false;     // found and written
  std::string saveError;  // found but not written: why
};
struct ReceiptFetch {
  std::vector<ReceiptFetched> returns;  // every return looked for, in register order
  std::string error;                    // the folder's tables could not be read
};
[[nodiscard]] ReceiptFetch fetchMissingReceipts(const std::string& ROTAJAVA, int exercise);

// BUSCAESTA: the summary figures of every return transmitted in `year` (four digits, the
// exercise), one ULTANOS record each.
struct YearSummary {
  std::string CPF, ANOBASE, NOMECONTR, COMPLETA;
  int RESULTAD = 0;
  Decimal TOTIMPOS, TOTRTRIB, TOTRISEN, TOTRTRIE, TOTPAGTO, BASECALC, ABATIMEN, ALIQEFET, BENSANA, BENSBASE,
      DIVANA, DIVBASE, VALIRPF;
  std::string file;
};
struct YearSummaries {
  std::vector<YearSummary> returns;
  std::vector<std::string> problems;  // files left out, with their reason
  std::string error;                  // the folder itself is wrong
};
YearSummaries BUSCAESTA(int year, const std::string& ROTAJAVA);
// The summary of one declaration file (pure).
std::optional<YearSummary> summaryOf(const DeclarationFile& f);

}  // namespace tx::exchange
