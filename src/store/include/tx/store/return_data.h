// One taxpayer's return held in memory: the records of each return table (IMP01 ... IMP21).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tx/store/record.h"

namespace tx {

struct ReturnData {
  std::string cpf;                               // 11 digits
  std::map<int, std::vector<Record>> tables;     // table number 1-21 -> its records, in key order

  // The records of table `number` (an empty list when it has none).
  const std::vector<Record>& records(int number) const;
  // The single record of IMP09 or IMP01; nullptr when missing.
  const Record* single(int number) const;
  Record* single(int number);
  // A new record of table `number`, blank, with this return's CPF, appended to its list.
  Record& add(int number);
};

}  // namespace tx
