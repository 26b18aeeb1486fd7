// Replacing whole returns in the data folder's return tables, all or nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tx/store/return_data.h"
#include "tx/store/table.h"

namespace tx {

// One save of returns into the current data folder (storeContext().LOCARQ):
//
//   ReturnSave save;                 // or ReturnSave save({1}): only the totals are written
//   if (Status s = save.take(); !s) ...      // every return table held, nothing changed yet
//   ... look at save.table(9) (who has a return open) ...
//   if (Status s = save.commit(returns, &rejected); !s) ...
//
// take() holds every return table exclusively (tables 1-21), so other terminals never see a
// half-saved table. commit() writes the terminal's save journal (the records it replaces and
// the new ones), synced, before the first table changes; then replaces the taxpayers' records
// (old ones marked deleted, new ones appended), syncs every table, and drops the journal. A
// save interrupted by a crash is finished by the next start or save of the same terminal; a
// save that fails on the way brings the old records back. Tables are packed when their
// deleted records pass kPackShare of the file.
class ReturnSave {
 public:
  // The share of deleted records above which a save packs a table it changed.
  static constexpr double kPackShare = 0.25;

  // A save that writes the tables `written` (every return table when empty).
  explicit ReturnSave(std::vector<int> written = {});
  ~ReturnSave();  // releases the tables
  ReturnSave(const ReturnSave&) = delete;
  ReturnSave& operator=(const ReturnSave&) = delete;

  // Finishes what an earlier save of this terminal left unfinished, then takes every return
  // table exclusively. Waits (status-line message, polls every 0.5 s, Esc ends it, at most
  // kWaitSeconds) only while a table is held by another terminal; a damaged or unreadable
  // table fails at once with a status naming it.
  [[nodiscard]] Status take();
  static constexpr int kWaitSeconds = 120;

  // Table `n` (1-21) as held by take(); nullptr before.
  Table* table(int n) const;

  // Replaces, for each return, every record of its CPF in the written tables by the return's
  // records (the last return given for a CPF wins). A return with a value that does not fit
  // its table's layout is left out with the reason in (*rejected)[i]; so is a return whose
  // records differ from readEarlier[i] (when given): another terminal saved it meanwhile.
  // Ok means every other return is saved and on disk; any other status means none is.
  [[nodiscard]] Status commit(const std::vector<ReturnData>& returns, std::vector<std::string>* rejected,
                              const std::vector<ReturnData>* readEarlier = nullptr);

 private:
  struct Held;
  std::vector<int> written_;
  std::unique_ptr<Held> held_;
};

// Finishes (or, when it had failed, undoes) the save this terminal left unfinished, if any:
// start-up calls it. Ok when there was nothing to do or it is done.
[[nodiscard]] Status finishUnfinishedSave();

}  // namespace tx
