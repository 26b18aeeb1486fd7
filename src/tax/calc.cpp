// CALC: runs every total of a return and the tax chain of the model in use, in order.
#include "chain.h"

#include <cstdio>

#include "tx/tax/progressive.h"

namespace tx::tax {

namespace {
// The value of a field of the totals record, else of the register; nullptr when neither has it.
const Value* returnWide(const Record* imp01, const Record* imp09, const char* field) {
  for (const Record* rec : {imp01, imp09}) {
    if (!rec) continue;
    int i = fieldIndex(rec->layout(), field);
    if (i >= 0) return &rec->at(i);
  }
  return nullptr;
}
}  // namespace

Decimal Work::num(const char* field) const {
  const Value* v = returnWide(imp01, imp09, field);
  const Decimal* d = v ? std::get_if<Decimal>(v) : nullptr;
  return d ? *d : Decimal();
}

std::string Work::str(const char* field) const {
  const Value* v = returnWide(imp01, imp09, field);
  const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? *s : std::string();
}

Date Work::date(const char* field) const {
  const Value* v = returnWide(imp01, imp09, field);
  const Date* d = v ? std::get_if<Date>(v) : nullptr;
  return d ? *d : Date();
}

bool Work::logical(const char* field, bool blank) const {
  const Value* v = returnWide(imp01, imp09, field);
  const bool* b = v ? std::get_if<bool>(v) : nullptr;
  return b ? *b : blank;
}

Decimal Work::tax(Decimal base) const {
  if (r.taxMonths < 12 || final || departure) return CALC_PARCIAL(e, base, r.taxMonths);
  return annualTax(e, base);
}

bool CalcResult::has(Notice n) const {
  for (const auto& m : messages)
    if (m.what == n) return true;
  return false;
}

std::vector<std::pair<std::string, Decimal>> CalcResult::summaryLines() const {
  std::vector<std::pair<std::string, Decimal>> out;
  out.reserve(51 + 24 + 12);
  char name[8];
  for (int n = 1; n <= 51; ++n) {
    std::snprintf(name, sizeof name, "I13_%02d", n);
    out.emplace_back(name, I13[n]);
  }
  for (int n = 1; n <= 24; ++n) {
    std::snprintf(name, sizeof name, "I3_%02d", n);
    out.emplace_back(name, I3[n]);
  }
  for (int n = 1; n <= 12; ++n) {
    std::snprintf(name, sizeof name, "I4_%02d", n);
    out.emplace_back(name, I4[n]);
  }
  return out;
}

CalcResult calculate(const ReturnData& data, const CalcParams& params) {
  CalcResult r;
  r.data = data;  // the steps refresh their own values in this copy
  const Edition& e = params.edition ? *params.edition : edition2022();
  Work w{r.data, params, e, r, nullptr, nullptr, false, false, false, Date(), {}};
  w.imp01 = r.data.single(1);
  w.imp09 = r.data.single(9);
  w.today = params.today.empty() ? tx::clock().today() : params.today;
  w.final = w.str("DECFINAL") == "S";
  w.departure = w.str("DECSAIDA") == "S";
  std::string model = w.str("USAPADRAO");
  // Final and departure returns use the complete model only.
  w.complete = w.final || w.departure || model == "N";
  r.USAPADRAO.assign(1, w.complete ? 'N' : 'S');

  setupTaxMonths(w);
  NRODP(w);
  recomputeRraRows(w);
  FI1_T(w);
  FDE_TUDO(w);
  FDE_LEAO(w);
  storedLines(w);
  CALC2(w);
  // Official social security: income rows, carnê-leão, FUNPRESP within the sponsor's share.
  w.I13(9) = r.CARNEINSS + r.CARNEDEPEN + r.NPREVTIT + r.NPREVDEP + r.NFUNPRESP;
  FI13_08(w);
  SOMA_TRIBENAO(w);
  FI7_T(w);
  FI8_T(w);
  FI10_1(w);

  // Deductions are totalled in both models: the comparison between models and the printout
  // need them.
  FI13_11(w);
  FI13_12(w);
  FI13_13(w);
  FI13_19(w);
  if (w.complete) {
    FI13_20(w);
    FI13_21(w);
    FI13_22(w);
    FI13_23(w);
    FI13_26(w);
    FI13_32(w);
  } else {
    FI13_32(w);
    FI13_20(w);
    FI13_21(w);
    FI13_22(w);
    FI13_23(w);
    FI13_26(w);
  }
  FI13_35(w);
  FI13_3526(w);
  quotas(w);
  VE_SALDO(w);
  effectiveRate(w);
  return r;
}

}  // namespace tx::tax
