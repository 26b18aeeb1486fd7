// Private: the terminal's save journal, the file that makes a save of returns all or nothing.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tx/store/record.h"
#include "tx/store/table.h"

namespace tx::journal {

// A record as the journal keeps it: its fields by name (the table's own layout is applied when
// the record is written back, so a table waiting for its upgrade loses nothing).
using Fields = std::vector<std::pair<std::string, Value>>;

// One taxpayer in one return table: the records it held and the records that replace them.
struct Entry {
  int table = 0;
  std::string cpf;
  std::vector<Fields> before, after;
};

struct Journal {
  std::string folder;          // the data folder the save changes, with "/"
  std::vector<Entry> entries;  // grouped by table, in ascending table order
  bool forward = true;         // true: finish the save (after); false: undo it (before)
};

// The journal of terminal `terminal` ("07") in the terminal's work folder.
std::string pathFor(const std::string& workFolder, const std::string& terminal);

// Writes the journal over the terminal's journal file and syncs it. When this returns Ok the save
// is decided and survives a crash; a journal torn by a crash before that fails its hash.
[[nodiscard]] Status write(const std::string& path, const Journal& j);
// Reads a journal. NotFound when there is none (or it was dropped); Corrupt when the file fails
// its checks (torn while written, or damaged).
[[nodiscard]] Status read(const std::string& path, Journal* j);
// Turns the decision around (the old records are to come back), synced.
[[nodiscard]] Status turnBack(const std::string& path);
// Drops the journal (empties the file) once every table holds its outcome on disk.
[[nodiscard]] Status remove(const std::string& path);

}  // namespace tx::journal
