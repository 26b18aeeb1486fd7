// The starting values of a new return.
#include "tx/entry/blank_return.h"

#include <cstdio>
#include <string_view>

#include "tx/store/layouts.h"

namespace tx::entry {
namespace {

struct Start {
  const char* field;
  const char* value;  // text, number or "T" for true, converted to the field's type
};

constexpr Start kStart[] = {
    {"ESTATUS", "2"},     {"INDALERTA", "10"}, {"USAPADRAO", "S"}, {"SO_SIMPLES", "S"}, {"CAL_AUTO", "1"},
    {"SO_REC", "T"},      {"NOVREG", "F"},     {"TIPO_PF", "A"},   {"TIPOREL", "1"},    {"TIPOCONTA", "1"},
    {"EBRASIL", "S"},     {"EXTERIOR", "N"},   {"E_INVALIDO", "N"}, {"I9_4", "N"},      {"I9_5", "N"},
    {"I9_6", "S"},        {"DECJUDI", "S"},    {"INDSOBRE", "N"},  {"INDPES", "N"},     {"INDSFIM", "N"},
    {"DECFINAL", "N"},    {"DECSAIDA", "N"},   {"MORTE2", "N"},    {"INVCONJ", "N"},    {"BEMBRASIL", "S"},
    {"OPT_20", "N"},      {"OPT_20E", "N"},    {"TIPO_LANCA", "0"}, {"NEW1", "T"},
};

void setTyped(Record& r, const char* field, std::string_view text) {
  int i = r.layout()->find(field);
  if (i < 0) return;
  const FieldDef& f = r.layout()->fields[i];
  switch (f.type) {
    case FieldType::Numeric: r.at(i) = Decimal::parse(text).value_or(Decimal()); break;
    case FieldType::Logical: r.at(i) = text == "T" || text == "S"; break;
    case FieldType::Date: break;
    default: r.at(i) = std::string(text);
  }
}

}  // namespace

void applyBlankReturn(Record& r, const Clock& clock) {
  if (!r.layout()) return;
  for (const auto& s : kStart) setTyped(r, s.field, s.value);
  int i = r.layout()->find("DATAFIM");
  if (i >= 0 && r.layout()->fields[i].type == FieldType::Date) r.at(i) = clock.today();
  long secs = clock.secondsOfDay();
  char now[64];  // room for any long: the time of day fits in 8
  std::snprintf(now, sizeof now, "%02ld:%02ld:%02ld", secs / 3600, secs / 60 % 60, secs % 60);
  i = r.layout()->find("HORAFIM");
  if (i >= 0 && r.layout()->fields[i].type == FieldType::Character)
    r.at(i) = std::string(now).substr(0, r.layout()->fields[i].width);
}

Record blankRecord(int table, const Clock& clock) {
  Record r(layoutFor(table));
  if (table == 1 || table == 9) applyBlankReturn(r, clock);
  return r;
}

}  // namespace tx::entry
