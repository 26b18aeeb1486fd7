// The marking list: a framed grid over a table whose rows carry a selection mark (IMPRE), on
// which the operator marks with "S" the rows a bulk operation takes: the register's returns to
// send, print, make DARF forms of, exclude or transfer, and the files found for an import.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tx/store/record.h"
#include "tx/store/table.h"

namespace tx::entry {

// A column shown (frozen) before the mark: its heading, picture and value of the current row.
struct MarkingColumn {
  std::string heading;
  std::string picture;
  std::function<Value(const Table&)> value;
};

struct MarkingList {
  int section = 51;  // 51 register selection, 53 print, 54 DARF, 56 import
  int area = 9;      // work area of the open table (9 the register, 70 the import list)
  std::string title;
  std::vector<MarkingColumn> columns;
  std::string markHeading = "Sele.";
  std::string markField = "IMPRE";
  int top = 4, left = 4, bottom = 24, right = 70;
  // The orders F1 (by name), F2 (by CPF) and F3 (by status) select; 0: the key does nothing.
  int nameOrder = 2, cpfOrder = 1, statusOrder = 0;
  int startOrder = 2;  // the order the list opens in
};

// The text a typed mark is kept as ("S", "N" or blank; any other letter is refused).
struct MarkTyped {
  bool ok = true;
  std::string mark;
  std::vector<std::string> message;
};
MarkTyped typedMark(std::string_view typed);

// Runs the list until Esc or Tab. Enter or a letter edits the current row's mark ("S" or "N",
// the cursor then goes to the next row); Alt+= (Alt+plus) marks every row "S", Alt+minus every
// row "N", both under the table's lock; F1, F2 and F3 change the order. Every mark is written
// at once under its record lock, so the marks stay in the table whatever ends the list. The
// table keeps its order afterwards. False when the table is not open or the list could not
// show (told to the operator).
bool MARCA(const MarkingList& list);

// The register's marking lists, over IMP09 of the current data folder: section 51 (variant 1
// exclusion "Excluir declaração"/"Elim.", 2 transfer "Transfere declaração"/"Trans", 3 other
// selections "Seleciona declaração"/"Sele."), 53 the print selection, 54 its DARF variant
// (the quota of each return beside it). `statusText` gives a status code's description.
MarkingList registerMarking(int section, int variant, std::function<std::string(int)> statusText);

// Opens the register (when it is not open), runs `list` over it, and leaves it as it found it.
// `title` replaces the list's own when not empty. False when the register cannot be opened.
bool markRegister(MarkingList list, const std::string& title = {});

// Sets the register's mark of each CPF to `mark` ("S" or "N"; `cpfs` empty: every return of the
// register), each under its record lock. Nothing is marked when a CPF is not in the register:
// the answer is that CPF's message ("CPF 12345678909 não está cadastrado na pasta").
[[nodiscard]] std::string markReturns(const std::vector<std::string>& cpfs, const std::string& mark);

// The import's list of files found (LISNOME, area 70, open exclusively): name, CPF and origin.
MarkingList importMarking();

// One file found for an import, as its list shows it.
struct FileFound {
  std::string cpf, name, file, origin;
};
// The import's marking: LISNOME emptied and filled with `files`, the list run over it; the marks
// of the files in the order given (true: marked "S"). Empty when the list could not be opened
// (told to the operator).
std::vector<bool> markFiles(const std::vector<FileFound>& files);

}  // namespace tx::entry
