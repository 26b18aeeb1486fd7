// The screens' value checks applied to a whole return.
#include "tx/entry/return_checks.h"

#include <set>

#include "tx/entry/document_numbers.h"
#include "tx/entry/section_rules.h"
#include "tx/store/text.h"

namespace tx::entry {
namespace {

struct Place {
  int table;
  const char* field;
};

// Answers "S"/"N" the screens take in upper case (USAPADRAO has no blank form).
constexpr Place kAnswers[] = {
    {9, "USAPADRAO"}, {9, "SO_SIMPLES"}, {9, "TEMRURAL"}, {9, "ZEB_EXTER"}, {9, "EBRASIL"},  {9, "EXTERIOR"},
    {9, "DECFINAL"},  {9, "DECSAIDA"},   {9, "DECJUDI"},  {9, "E_INVALIDO"}, {9, "INVCONJ"}, {2, "I1_11"},
    {3, "MORAJUNT"},
};
// CPF fields (stored as 11 digits).
constexpr Place kCpfs[] = {{3, "CPFDEPEN"}, {3, "CPFRESPON"}, {2, "I1_22"}, {7, "CPFALIEN"}};
// Fields that take a CPF or a CNPJ (stored with separators).
constexpr Place kCpfOrCnpj[] = {{2, "I1_3"}, {6, "I6_2"}, {3, "CPFHERDE"}};

bool hasField(const Record& rec, const char* field) { return rec.layout() && rec.layout()->find(field) >= 0; }

}  // namespace

std::string checkReturn(ReturnData& r) {
  for (const Place& p : kAnswers) {
    auto it = r.tables.find(p.table);
    if (it == r.tables.end()) continue;
    for (size_t i = 0; i < it->second.size(); ++i) {
      Record& rec = it->second[i];
      if (!hasField(rec, p.field)) continue;
      std::string v = trimBlanks(rec.str(p.field));
      if (v == "s" || v == "n") v[0] = char(v[0] - 'a' + 'A');
      bool blankAllowed = std::string_view(p.field) != "USAPADRAO";
      if (v != "S" && v != "N" && !(v.empty() && blankAllowed))
        return rowRefusal(p.table, i, p.field, {"Responda S ou N (foi \"" + rec.str(p.field) + "\")"});
      rec.set(p.field, v);
    }
  }
  for (const Place& p : kCpfs) {
    auto it = r.tables.find(p.table);
    if (it == r.tables.end()) continue;
    for (size_t i = 0; i < it->second.size(); ++i) {
      Record& rec = it->second[i];
      if (!hasField(rec, p.field) || trimBlanks(rec.str(p.field)).empty()) continue;
      KindCheck k = checkDocument("cpf", rec.str(p.field));
      if (!k.check.ok) return rowRefusal(p.table, i, p.field, k.check.message);
      rec.set(p.field, trimRight(k.stored));
    }
  }
  for (const Place& p : kCpfOrCnpj) {
    auto it = r.tables.find(p.table);
    if (it == r.tables.end()) continue;
    for (size_t i = 0; i < it->second.size(); ++i) {
      Record& rec = it->second[i];
      if (!hasField(rec, p.field) || trimBlanks(rec.str(p.field)).empty()) continue;
      KindCheck k = checkDocument("cpfcnpj", rec.str(p.field));
      if (!k.check.ok) return rowRefusal(p.table, i, p.field, k.check.message);
      rec.set(p.field, trimRight(k.stored));
    }
  }
  // An income row of a dependant belongs to one of the return's dependants.
  std::set<std::string> dependants;
  for (const Record& d : r.records(3))
    if (d.num("CODIDEPEN") < Decimal(98)) dependants.insert(trimRight(d.str("CPFDEPEN")));
  auto it = r.tables.find(2);
  if (it != r.tables.end()) {
    for (size_t i = 0; i < it->second.size(); ++i) {
      Record& rec = it->second[i];
      const std::string kind = trimRight(rec.str("I1_1"));
      const bool ofDependant = kind == "D" || rec.str("I1_11") == "N";
      if (!ofDependant) continue;
      std::string cpf = trimBlanks(rec.str("I1_8"));
      if (!cpf.empty()) {
        KindCheck k = checkDocument("cpf", cpf);
        if (!k.check.ok) return rowRefusal(2, i, "I1_8", k.check.message);
        cpf = trimRight(k.stored);
        rec.set("I1_8", cpf);
      }
      if (cpf.empty() || !dependants.count(cpf))
        return rowRefusal(2, i, "I1_8", {"CPF digitado não consta na relação dos dependentes"});
    }
  }
  // The rules of the lists (groups, payment codes, persons' numbers...).
  return checkListRows(r);
}

}  // namespace tx::entry
