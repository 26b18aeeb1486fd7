// Field access over a return's records (the input of the computation), by name with a cached index.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tx/store/record.h"
#include "tx/store/return_data.h"

namespace tx::tax {

// The return as the store holds it in memory: tables by catalogue number (1 totals, 2 income,
// 3 dependants, 4 assets, 5 debts, 6 payments, 9 register, 12 carnê-leão grid, 15 rural ...).
using tx::ReturnData;

// Reads one field of many records of one layout without looking the name up for each record.
class Field {
 public:
  explicit Field(std::string name) : name_(std::move(name)) {}
  Decimal num(const Record& r) const;
  std::string_view str(const Record& r) const;  // trailing blanks already trimmed
  Date date(const Record& r) const;
  bool logical(const Record& r) const;
  bool set(Record& r, Value v) const;

 private:
  int index(const Record& r) const;
  std::string name_;
  mutable const Layout* layout_ = nullptr;
  mutable int index_ = -1;
};

// "I2_1" + month as two digits ("I2_101" ... "I2_113").
std::string monthField(std::string_view prefix, int month);

}  // namespace tx::tax
