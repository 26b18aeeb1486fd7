// Reading a return from the data folder's return tables, and replacing returns there.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tx/store/return_data.h"
#include "tx/store/table.h"

namespace tx::entry {

// Reads whole returns from the current data folder, keeping the 21 tables open between reads
// (a batch over many returns opens each table once).
class ReturnReader {
 public:
  // Opens the 21 tables shared; with `held`, reads the tables a ReturnSave holds in areas 1-21
  // (a reading that no save can come between) and leaves them open.
  explicit ReturnReader(bool held = false);
  ~ReturnReader();
  // False (told to the operator) when a table could not be opened.
  bool ok() const { return ok_; }
  // The taxpayer's records of every table; a CPF without a register record gives an empty
  // IMP09 list.
  ReturnData read(const std::string& cpf);

 private:
  bool ok_ = true;
  bool held_ = false;
  std::vector<std::vector<int>> toRegistry_;  // per table: on-disk field -> registry field
};

// The taxpayer's records of every return table of the current data folder (tables 1-21), in
// each table's key order. False (told to the operator) when a table cannot be opened; a CPF
// without a register record gives true with an empty IMP09 list.
bool readReturn(const std::string& cpf, ReturnData& out);

// CPFs of the register (IMP09) in register order; with markedOnly, only those marked for a bulk
// operation (IMPRE = "S").
std::vector<std::string> registerCpfs(bool markedOnly = false);
// CPFs of the register records that `keep` accepts (read at each record), in register order.
std::vector<std::string> registerCpfsWhere(const std::function<bool(const Table&)>& keep);

// Outcome of writing one return.
struct WriteOutcome {
  std::string cpf;
  std::string error;  // empty when written
};

// Replaces, for each return, every record of its CPF in the return tables `tables` (every
// return table when empty) by the return's records, all or nothing (ReturnSave): every return
// table taken exclusively first (waiting only while another terminal holds one), the old
// records marked deleted and the new ones appended, the whole save on disk before it reports
// success. Left out, each with its error: a return open on another terminal (NUSUAT of its
// register record set to another terminal), one with a value that does not fit its table,
// one whose credentials cannot be protected, and (with readEarlier, one per return) one whose
// records changed since they were read. When the save itself fails, every return carries the
// reason and none is written.
// With `ownEdit` (the return editor saving the return it has open) a return marked open on
// another terminal is written all the same: the operator was told when opening it, and the
// later save wins.
std::vector<WriteOutcome> writeReturns(const std::vector<ReturnData>& returns, std::vector<int> tables = {},
                                       const std::vector<ReturnData>* readEarlier = nullptr, bool ownEdit = false);

}  // namespace tx::entry
