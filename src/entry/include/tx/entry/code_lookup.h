// The code lists of the program folder (dependants' codes, payment codes, asset groups and codes,
// debt codes, countries, status codes...) as pick lists: a code typed is looked up, a code not in
// the list is replaced by the one chosen, and a function key opens the list from a cell.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tx/store/record.h"
#include "tx/store/table.h"

namespace tx::entry {

// One row of a code list: its code as stored (numbers without leading zeros) and its text.
struct CodeRow {
  std::string code, description;
};

// The rows of the program-folder list in catalogue area `area` that pass `keep`, in record
// order; nullopt when the list cannot be opened (a code is then taken as typed). The selected
// work area stays as it was.
[[nodiscard]] std::optional<std::vector<CodeRow>> codeRows(
    int area, const char* codeField, const std::function<std::string(const Table&)>& describe,
    const std::function<bool(const Table&)>& keep = {});

// The pick list of a code list: the row chosen with Enter, nullopt on Esc or an empty list.
// Typing jumps to the first description starting with the text.
[[nodiscard]] std::optional<CodeRow> pickCode(const std::string& title, const std::vector<CodeRow>& rows);

// A value typed into a field looked up in its list: found, it stays (written as the list writes
// it) and its row is given; not found, the pick list replaces it (Esc leaves the field empty).
// `byDescription` compares the start of the description instead of the code.
std::optional<CodeRow> lookUpCode(Value& v, const std::optional<std::vector<CodeRow>>& rows,
                                  const std::string& title, bool byDescription = false);

// The code list that serves a cell of a record list: its catalogue area, code and text fields
// and the pick list's title. `byGroup`: the asset codes, whose rows are those of the row's group;
// `groups`: the asset groups (one row per group of the asset codes).
struct CellCodeList {
  int area = 0;
  const char* codeField = "";
  const char* describeField = "";
  std::string title;
  bool byGroup = false, groups = false;
};

// The list of column `field` of section `opc` (sub-page `variant`), nullopt for a cell that
// holds no code.
std::optional<CellCodeList> cellCodeList(int opc, int variant, const std::string& field);

// The rows of a cell's list for a record of the section (the asset codes of its group `group`).
[[nodiscard]] std::optional<std::vector<CodeRow>> cellCodeRows(const CellCodeList& list,
                                                               const std::string& group = {});

// The code of `row` as the value of a field shaped like `blank` (a number, or text padded with
// zeros to `width` characters when the list's codes are numbers written with zeros).
Value codeValue(const CodeRow& row, const Value& blank, int width);

// The text of a cell value as a code list writes its codes: numbers without leading zeros, texts
// without blanks.
std::string codeText(const Value& v);

}  // namespace tx::entry
