// Private: how the import puts what it reads into a record's fields (texts cut to the field's
// width, numbers that do not fit reported against the record being read, CPF/CNPJ punctuated),
// shared by the readers of a declaration file's groups of records.
#pragma once

#include <string>
#include <string_view>

#include "tx/exchange/official_files.h"
#include "tx/store/record.h"

namespace tx::exchange::detail {

// The record being read, to name it when a number does not fit its field.
struct Reading {
  ProblemSink* sink = nullptr;
  int line = 0;
  std::string type;
};
extern thread_local Reading reading;

void put(Record& r, std::string_view field, const std::string& text);
inline void put(Record& r, std::string_view field, const char* text) { put(r, field, std::string(text)); }
void put(Record& r, std::string_view field, Decimal v);
void put(Record& r, std::string_view field, Date v);
// A CPF or CNPJ punctuated by its number of digits (blank stays blank).
void putDoc(Record& r, std::string_view field, const std::string& text);
std::string yesNo(bool b);
Decimal cent();              // 0.01, the placeholder amount of an item carried into a new year
std::string two(int n);      // two digits

}  // namespace tx::exchange::detail
