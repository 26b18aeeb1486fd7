// Builds returns in memory for the tax tests, with the real layouts of the return tables.
#pragma once

#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

#include "tx/store/return_data.h"
#include "tx/tax/calc.h"

namespace tx::tax::test {

inline Decimal D(const char* s) { return *Decimal::parse(s); }
inline Date day(int d, int m, int y) { return *Date::ymd(y, m, d); }

using FieldValue = std::pair<const char*, Value>;

// A return with its register and totals records as a new return has them.
class ReturnBuilder {
 public:
  explicit ReturnBuilder(const char* cpf = "12345678909") {
    data.cpf = cpf;
    Record& reg = data.add(9);
    set(reg, {{"USAPADRAO", std::string("S")}, {"SO_SIMPLES", std::string("S")}, {"SOMAG", std::string("S")}});
    Record& tot = data.add(1);
    set(tot, {{"CAL_AUTO", D("1")}, {"SO_REC", true}, {"INDALERTA", D("10")}, {"TIPO_PF", std::string("A")},
              {"DECFINAL", std::string("N")}, {"DECSAIDA", std::string("N")}, {"INDSOBRE", std::string("N")}});
  }

  Record& reg() { return *data.single(9); }
  Record& totals() { return *data.single(1); }

  ReturnBuilder& withRegister(std::initializer_list<FieldValue> values) { set(reg(), values); return *this; }
  ReturnBuilder& withTotals(std::initializer_list<FieldValue> values) { set(totals(), values); return *this; }
  Record& add(int table, std::initializer_list<FieldValue> values) {
    Record& r = data.add(table);
    set(r, values);
    return r;
  }
  // Income from a company for the titular: income, withheld tax, social security, 13th salary.
  Record& company(const char* income, const char* withheld = "0", const char* inss = "0", const char* thirteenth = "0") {
    return add(2, {{"I1_1", std::string("J")}, {"I1_11", std::string("S")}, {"I1_2", std::string("EMPRESA")},
                   {"I1_3", std::string("11222333000181")}, {"I1_4", D(income)}, {"I1_5", D(withheld)},
                   {"I1_6", D(inss)}, {"I1_7", D(thirteenth)}});
  }
  Record& payment(int code, const char* paid, const char* nonDeductible = "0", int person = 0) {
    return add(6, {{"I6_3", Decimal(code)}, {"I6_4", D(paid)}, {"I6_5", D(nonDeductible)}, {"I6_6", Decimal(person)},
                   {"I6_1", std::string("BENEFICIARIO")}});
  }
  Record& dependant(int number, int code, const char* cpf, Date birth = {}) {
    return add(3, {{"NRODEPEN", Decimal(number)}, {"CODIDEPEN", Decimal(code)}, {"CPFDEPEN", std::string(cpf)},
                   {"NOMEDEPEN", std::string("DEPENDENTE")}, {"DATADEPEN", birth}});
  }

  CalcResult calc(Date today = day(15, 4, 2022)) {
    CalcParams p;
    p.today = today;
    p.paymentDate = today;
    p.selic = selic;
    return calculate(data, p);
  }

  // The computed copy of one of this builder's records (same table, same position).
  const Record& computed(const CalcResult& r, const Record& rec) const {
    for (const auto& [n, list] : data.tables)
      for (size_t i = 0; i < list.size(); ++i)
        if (&list[i] == &rec) return r.data.records(n).at(i);
    throw std::runtime_error("registro fora da declaração montada");
  }

  static void set(Record& r, std::initializer_list<FieldValue> values) {
    for (const auto& [name, value] : values) {
      int i = r.layout()->find(name);
      if (i < 0 || r.at(i).index() != value.index()) throw std::runtime_error(std::string("campo recusado: ") + name);
      r.set(name, value);
    }
  }

  ReturnData data;
  std::map<int, Decimal> selic;
};

}  // namespace tx::tax::test
