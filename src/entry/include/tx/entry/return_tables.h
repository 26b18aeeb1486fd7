// Reading a return from the data folder's return tables, and replacing returns there.
#pragma once

#include <string>
#include <vector>

#include "tx/store/return_data.h"

namespace tx::entry {

// Reads whole returns from the current data folder, keeping the 21 tables open between reads
// (a batch over many returns opens each table once).
class ReturnReader {
 public:
  ReturnReader();
  ~ReturnReader();
  // False (told to the operator) when a table could not be opened.
  bool ok() const { return ok_; }
  // The taxpayer's records of every table; a CPF without a register record gives an empty
  // IMP09 list.
  ReturnData read(const std::string& cpf);

 private:
  bool ok_ = true;
  std::vector<std::vector<int>> toRegistry_;  // per table: on-disk field -> registry field
};

// The taxpayer's records of every return table of the current data folder (tables 1-21), in
// each table's key order. False (told to the operator) when a table cannot be opened; a CPF
// without a register record gives true with an empty IMP09 list.
bool readReturn(const std::string& cpf, ReturnData& out);

// CPFs of the register (IMP09) in register order.
std::vector<std::string> registerCpfs();

// Outcome of writing one return.
struct WriteOutcome {
  std::string cpf;
  std::string error;  // empty when written
};

// Replaces, for each return, every record of its CPF in the return tables by the return's
// records, with the save's discipline: each table taken exclusively in turn (waiting while
// another terminal holds it), the CPFs' old records deleted and the table packed once for the
// whole batch, the new records appended. A return open on another terminal (NUSUAT of its
// register record set to another terminal) is skipped with an error.
std::vector<WriteOutcome> writeReturns(const std::vector<ReturnData>& returns);

}  // namespace tx::entry
