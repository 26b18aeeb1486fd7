// Returns with capital-gain records in memory, on the real layouts of the return tables.
#pragma once

#include <string>

#include "return_builder.h"
#include "tx/gains/summary.h"

namespace tx::gains::test {

using tax::test::D;
using tax::test::day;
using tax::test::FieldValue;
using tax::test::ReturnBuilder;

inline std::string S(const char* s) { return s; }

// An alienation of `kind` numbered `n` sold on `sale` for `value`.
inline Record& alienation(ReturnBuilder& b, int kind, int n, Date sale, const char* value,
                          std::initializer_list<FieldValue> more = {}) {
  Record& r = b.add(7, {{"TIPO_BEM", Decimal(kind)}, {"BEM_NRO", Decimal(n)}, {"DATA_ALI", sale},
                        {"VAL_ALI", D(value)}, {"CPFALIEN", S("12345678909")}, {"BEMBRASIL", S("S")},
                        {"PEQ_VALOR", S("N")}, {"UNIC_IMOV", S("N")}, {"USU_440", S("S")}, {"VEN_PRAZO", S("N")},
                        {"VENDAANT", S("N")}});
  for (const auto& [f, v] : more) r.set(f, v);
  return r;
}

// An operation of shares or currency: 1 initial stock, 2 purchase, 3 sale.
inline Record& operation(ReturnBuilder& b, int n, int type, const char* qty, const char* value, Date when) {
  return b.add(8, {{"BEM_NRO", Decimal(n)}, {"TIPO_OPER", Decimal(type)}, {"MOV_ACAO", D(qty)},
                   {"VALOR_CUST", D(value)}, {"DATA_CUST", when}});
}

// One worksheet line of a person: twelve months from `months` (zero-padded).
inline Record& line(ReturnBuilder& b, char market, int n, std::initializer_list<std::pair<int, const char*>> months,
                    const char* person = "") {
  Record& r = b.add(7, {{"TIPO_BEM", Decimal(4)}, {"RVAR_NRO", Decimal(n)}, {"DAY_TRADE", std::string(1, market)},
                        {"CPF_DEPE", S(person)}});
  for (const auto& [m, v] : months) r.set(tax::monthField("REC_MES", m), D(v));
  return r;
}

// Recomputes every alienation of the builder's return; the steps of the first.
inline GainSteps recompute(ReturnBuilder& b) {
  auto out = recomputeAlienations(b.data);
  return out.empty() ? GainSteps{} : out.front().steps;
}

}  // namespace tx::gains::test
