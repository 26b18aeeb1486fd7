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

// The index of a field in a layout (-1 when absent), found through a table built once per
// layout; names are matched without regard to case.
int fieldIndex(const Layout* layout, std::string_view name);

// Reads one field of many records of one layout without looking the name up for each record.
// The name must outlive the Field (a literal, or one of the static name tables).
class Field {
 public:
  explicit Field(std::string_view name) : name_(name) {}
  Decimal num(const Record& r) const;
  std::string_view str(const Record& r) const;  // trailing blanks already trimmed
  Date date(const Record& r) const;
  bool logical(const Record& r) const;
  bool set(Record& r, Value v) const;

 private:
  int index(const Record& r) const;
  std::string_view name_;
  mutable const Layout* layout_ = nullptr;
  mutable int index_ = -1;
};

// "I2_1" + month as two digits ("I2_101" ... "I2_113").
std::string monthField(std::string_view prefix, int month);
// The same name from a table kept for the life of the program (months 1 ... 13).
std::string_view monthFieldName(std::string_view prefix, int month);

}  // namespace tx::tax
