// Access to the records of a return held in memory.
#include "tx/store/return_data.h"

#include "tx/store/layouts.h"

namespace tx {

const std::vector<Record>& ReturnData::records(int number) const {
  static const std::vector<Record> none;
  auto it = tables.find(number);
  return it == tables.end() ? none : it->second;
}

const Record* ReturnData::single(int number) const {
  auto it = tables.find(number);
  return it == tables.end() || it->second.empty() ? nullptr : &it->second.front();
}

Record* ReturnData::single(int number) {
  auto it = tables.find(number);
  return it == tables.end() || it->second.empty() ? nullptr : &it->second.front();
}

Record& ReturnData::add(int number) {
  auto& list = tables[number];
  list.emplace_back(layoutFor(number));
  list.back().set("CPF", cpf);
  return list.back();
}

}  // namespace tx
