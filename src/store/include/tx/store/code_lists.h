// The code lists installed with the program: their text files under data/codes and the rows they hold.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tx/store/record.h"

namespace tx {

// A code list file is UTF-8 text, one row per line, columns separated by tabs:
//   - lines starting with "#" are comments (the first names the public source of the contents);
//   - the first other line names the columns: field names of the table's layout, in any order,
//     any subset (fields not named stay blank);
//   - every further line is one row; inside a cell "\t", "\n" and "\\" stand for a tab, a line
//     break and a backslash (memo texts); empty lines are skipped.
// Cells: text as it is; numbers with a decimal point; dates "dd/mm/yyyy" or "yyyymmdd";
// logicals "S"/"N" (also "T"/"F"). A value that does not fit its field is an error.
struct CodeListResult {
  bool ok = false;
  std::string message;       // in the system's words, naming the file line, when !ok
  std::vector<Record> rows;  // records of `layout`, in file order
};

// Parses the text of a code list for `layout` (which must outlive the records). `origin` names
// the file in messages.
CodeListResult parseCodeList(std::string_view text, const Layout& layout, std::string_view origin = "");

// Reads and parses data/codes/<table>.txt for the registered layout of `table`.
CodeListResult loadCodeList(std::string_view table);
// Reads and parses a code list file for `layout`.
CodeListResult loadCodeListFile(const std::string& path, const Layout& layout);

// The folder holding the code list files: $TX_DATA_DIR/codes when that is set, else the data
// folder beside the program (<program folder>/data/codes, <program folder>/../data/codes), else the
// data folder of the source tree the program was built from. Empty when none exists.
std::string codeListDir();

// The tables whose contents are installed from code list files.
const std::vector<std::string>& installedCodeLists();

// Creates the table `table` (<TABLE>.DBF, and its memo file) in `folder` filled from its code list
// file, when it is not there yet; an existing table is left as it is (the office may have edited
// it). The table appears under its name only once it is complete. *created tells whether it was
// made. false with `error` (the system's words) on failure.
bool installCodeList(const std::string& folder, std::string_view table, bool* created, std::string* error);
// installCodeList for every installed code list; `created` (when given) receives the names made.
bool installCodeLists(const std::string& folder, std::vector<std::string>* created, std::string* error);

// The fingerprint of a list's rows (records of one layout, in order): equal for the rows of a
// code list file and for the records of a table installed from it. 32 hexadecimal digits.
std::string codeListFingerprint(const std::vector<Record>& rows);

// Fingerprints of every list shipped with earlier versions, by table name: the file
// "shipped.fingerprints" of the code list folder (lines "TABLE<tab>fingerprint<tab>version";
// "#" comments), made by scripts/gen-code-list-fingerprints from the lists' history. Empty when
// the file is missing.
std::map<std::string, std::set<std::string>> shippedFingerprints();

// What the update of a program folder's code lists did, table by table.
struct CodeListUpdate {
  std::vector<std::string> replaced;  // held a list shipped earlier: now the current list
  std::vector<std::string> created;   // was missing: installed
  std::vector<std::string> kept;      // edited by the office: left as it is
  std::vector<std::string> failed;    // could not be updated: "TABLE: reason"
};

// Brings the code list tables of `folder` up to the lists shipped now. A table whose rows are
// exactly those of a list shipped earlier (never edited) is replaced by the current list: the new
// file is written beside it and renamed over it while the table is held exclusively, and its index
// files go (the next open builds them). A table whose rows match no shipped list was edited by
// the office and is kept. A table up to date is left alone.
CodeListUpdate updateCodeLists(const std::string& folder);

}  // namespace tx
