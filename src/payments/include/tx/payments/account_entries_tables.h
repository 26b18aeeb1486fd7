// The account entries on disk: the office's chart of accounts (CONTAS of the program folder) and
// a contributor's entries (IMP13 of the data folder), added and transferred with the save of
// returns (all or nothing).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tx/payments/account_entries.h"
#include "tx/store/return_data.h"

namespace tx::payments {

// The chart of accounts of the program folder; nullopt with the reason in *why.
std::optional<Chart> readChart(std::string* why);

// The registered return of `cpf` in the current data folder; nullopt with the reason in *why
// (tables unreadable, CPF not in the register).
std::optional<ReturnData> readEntriesReturn(const std::string& cpf, std::string* why);

// Outcome of adding entries.
struct AddedEntries {
  std::vector<EntryCheck> checks;  // one per entry given, in order
  std::string error;               // the save failed (nothing added); empty when saved
  bool saved() const { return error.empty(); }
};

// Checks every entry (checkEntry) and, when all pass, appends them to the contributor's entries
// as not transferred (NROITEM numbering on) in one save of table 13. One refused entry adds none.
AddedEntries addEntries(const std::string& cpf, std::vector<Record> entries);

// Replaces the contributor's entries by `entries` (the list as the operator changed it: an entry
// corrected or deleted) in one save of table 13. Empty when saved, else why.
std::string writeEntries(const std::string& cpf, std::vector<Record> entries);

// Outcome of a transfer saved.
struct SavedTransfer {
  TransferReport report;  // after a failed save: nothing transferred, every entry pending
  std::string error;      // the save failed: why (another terminal holds a table, the return is open...)
};

// LANCAVAL on disk: reads the return, transfers its pending entries and saves the sections it
// changed together with the entries' marks, all or nothing: an entry is marked transferred only
// in the save that writes its value. A save that fails leaves every entry pending.
SavedTransfer transferAndSave(const std::string& cpf, const Chart& chart);

}  // namespace tx::payments
