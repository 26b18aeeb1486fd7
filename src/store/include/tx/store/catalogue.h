// The table catalogue, the work areas, the open routines and the waiting locks.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tx/store/record.h"
#include "tx/store/table.h"
#include "tx/tax/exercise.h"

namespace tx {

// ---------------------------------------------------------------------------------------------
// Program-wide state the store needs. Start-up fills it; tests set it directly.
// Folders keep their case and end with "/".
struct StoreContext {
  std::string ARQDEF;            // program folder + "/"
  std::string LOCARQ;            // current data folder (pasta) + "/"
  std::string LOCTRAB;           // terminal's work folder + "/"
  std::string NUSU = "00";       // terminal number, two digits
  std::string CANOATUAL = tax::YearDigits<0>::text;   // exercise year, two digits
  std::string CANOANTER = tax::YearDigits<-1>::text;  // previous exercise year, two digits
  bool MOS_MENS = false;         // show table progress messages
  std::string APELIDO;           // alias for the next open (consumed by it)
  std::string NOMARQ;            // the IMP21 file opened by number 41 (path, extension optional)
  int OPCIR_1 = 0;               // active donation page (44 = municipal children's funds)
  std::string DIRPROV;           // folder named by the environment at installation (CONFIG)
};
StoreContext& storeContext();
// The program puts its own state, which holds a StoreContext, in the place of the store's
// stand-alone one, so that one program-wide context exists (tools and store tests never call it).
void useStoreContext(StoreContext& ctx);

// ---------------------------------------------------------------------------------------------
// Work areas: numbered slots holding one open table each, one of them selected.
class WorkAreas {
 public:
  void select(int area) { selected_ = area; }
  int selected() const { return selected_; }
  Table* table(int area) const;
  Table* current() const { return table(selected_); }
  // Alias of the table open in `area` ("" when the area is empty).
  std::string alias(int area) const;
  // Puts `table` into `area` under `alias`, closing what was there.
  void put(int area, std::unique_ptr<Table> table, std::string alias);
  void close(int area);
  void closeAll();
  // Areas with an open table, ascending.
  std::vector<int> openAreas() const;

 private:
  struct Slot {
    int area;
    std::unique_ptr<Table> table;
    std::string alias;
  };
  std::vector<Slot> slots_;
  int selected_ = 1;
};
WorkAreas& workAreas();
// Selects `area` and gives its table (nullptr when nothing is open there).
Table* selectArea(int area);

// ---------------------------------------------------------------------------------------------
// The catalogue.
enum class OpenRule { Caller, Shared, Exclusive };
enum class FolderKind { Data, Program, Work, Named };

struct IndexSpec {
  std::string key;   // key expression
  std::string path;  // index file path without ".cdx"
};

struct CatalogueEntry {
  int number = 0;
  std::string folder;  // with trailing "/"
  std::string name;    // table file name without ".DBF" ("IMP0922", "CONFIG", "DIRET07")
  FolderKind folderKind = FolderKind::Data;
  OpenRule rule = OpenRule::Shared;
  std::vector<IndexSpec> indexes;  // in order 1, 2, 3
  std::string path() const { return folder + name; }
};

// The entry ABERTURA opens for `number` (1-21, 41, 42-80, 94), resolved against the context;
// nullopt for numbers the catalogue does not open (22-40 and gaps).
std::optional<CatalogueEntry> catalogueEntry(int number, const StoreContext& ctx = storeContext());
// The terminal's work copy TMP_nntt of return table `table` (1-21), used in area table + 20.
std::optional<CatalogueEntry> workCopyEntry(int table, const StoreContext& ctx = storeContext());
// The layout CRIA creates for `number`: 1-21, 22-41 (as number - 20), the settings tables and
// the program-folder tables the system makes itself; nullptr for the rest (code lists installed
// with the program are never created empty).
const Layout* creationLayout(int number);
// Every number ABERTURA opens, ascending.
const std::vector<int>& catalogueNumbers();

// ---------------------------------------------------------------------------------------------
// Opening. Every failure is shown to the operator where it happens (except a table held
// exclusively elsewhere, which the caller words) and gives false.

// Opens catalogue table `number` in work area `number` (and selects it). ABERTURA(0) is the
// start-up check.
bool ABERTURA(int number, bool exclusive = false);
// Opens `file` (path; ".DBF" is added when its name has no extension) in `area`, creating it
// from the layout catalogued for `area` when missing, and attaches up to three indexes. A bare
// index file name lives beside the table; a missing second (third) name is the table's name
// + "B" ("C").
bool ABREARQ(int area, bool exclusive, const std::string& file, const std::string& key1 = "",
             const std::string& key2 = "", const std::string& file2 = "", const std::string& key3 = "",
             const std::string& file3 = "");
// Opens one table in the selected work area.
bool NETUSE(const std::string& file, bool exclusive, int attempts = 1);
// Creates the empty table `file` with the layout catalogued for `number`; false (nothing
// created) when there is none. Number 43 also writes DEFINE's single record.
bool CRIA(int number, const std::string& file);
// Common tail of several entries: 0 closes all; 0 and 50 (re)open DIRETtt, never empty.
bool SAI_ABRE(int number);
// Closes the work copies (areas 21-41).
void FECHA_PROV();
// Closes areas 1-41 except 9.
void FECHA_TODO();
// True (after telling the operator) when one of folder + prefix + i + suffix + ".DBF",
// i = 1 ... count written with `digits` digits, is missing.
bool VEJA_ARQ(int count, const std::string& folder, const std::string& prefix, const std::string& suffix,
              int digits = 2);

// The start-up check with the reason of a failure.
enum class StartupCheck { Ok, TerminalInUse, TableFailed };
StartupCheck startupCheck();

// ---------------------------------------------------------------------------------------------
// Waiting locks on the selected work area. Seconds: how long to wait; for FIL_LOCK and ADD_REC
// 0 means without limit.
bool REC_LOCK(int seconds = 2);
bool FIL_LOCK(int seconds = 2);
bool ADD_REC(int seconds = 2);

// ---------------------------------------------------------------------------------------------
// Files.
// The path of an existing file `name` in `folder`, matched without regard to case; "" when
// there is none.
std::string findFile(const std::string& folder, const std::string& name);
bool folderExists(const std::string& path);

// ---------------------------------------------------------------------------------------------
// Default records of the settings tables.
Record configDefaults(const std::string& terminal, const StoreContext& ctx = storeContext());
Record coresDefaults(const std::string& terminal);
Record defineDefaults(const StoreContext& ctx = storeContext());
// With CONFIG (42) or CORES (56) open in its area: seeks `terminal` and, when missing, appends
// its default record (record lock 5 s), checked whole against the table's layout first and
// written whole or not at all. False when the table is not open, the record does not fit (told
// to the operator, naming the field) or the append failed; `why` (when given) says which:
// Busy only when another terminal held the table.
bool ensureTerminalRecord(int number, const std::string& terminal, Status* why = nullptr);

}  // namespace tx
