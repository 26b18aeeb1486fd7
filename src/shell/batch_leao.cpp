// tx2022 leao CPF: every carnê-leão grid of one return as the tax chain computes it, months typed
// into a grid as the screen types them, and the result saved back on request.
#include "tx/shell/batch_leao.h"

#include <cstdio>
#include <iostream>
#include <optional>

#include "tx/entry/return_tables.h"
#include "tx/exchange/return_json.h"
#include "tx/shell/batch.h"
#include "tx/store/text.h"
#include "tx/tax/calc.h"
#include "tx/tax/carne_leao.h"

namespace tx::shell {
namespace {

using exchange::isoDate;

using exchange::jsonString;
using tax::LeaoGrid;

std::string row(const LeaoGrid& g, int m) {
  static const char* const kNames[] = {"", "income", "abroad", "cashBook", "deductions", "paid", "due", "corrected"};
  std::string l = "{";
  if (m <= 12) l += "\"month\":" + std::to_string(m) + ",";
  for (int c = tax::kIncome; c <= tax::kCorrected; ++c)
    l += std::string(c == tax::kIncome ? "" : ",") + "\"" + kNames[c] + "\":" + g.at(m, c).toString(2);
  return l + "}";
}

std::string gridLine(const std::string& cpf, const LeaoGrid& g, const tax::CarneLeao& L) {
  std::string l = "{\"CPF\":" + jsonString(cpf) + ",\"person\":" + jsonString(g.cpfDepen) +
                  ",\"mode\":" + std::to_string(L.mode) + ",\"label\":" + jsonString(tax::modeLabel(L.mode)) +
                  ",\"SO_REC\":" + (L.soRec ? "true" : "false") + ",\"months\":[";
  for (int m = 1; m <= 12; ++m) l += (m > 1 ? "," : "") + row(g, m);
  return l + "],\"totals\":" + row(g, 13) + "}";
}

std::string totalsLine(const std::string& cpf, const tax::CalcResult& r) {
  const tax::CarneLeao& L = r.leao;
  std::string l = "{\"CPF\":" + jsonString(cpf) + ",\"totais\":\"S\"";
  for (int n : {3, 4, 49, 50, 18, 29, 30}) {
    char name[8];
    std::snprintf(name, sizeof name, "I13_%02d", n);
    l += std::string(",\"") + name + "\":" + r.i13(n).toString(2);
  }
  const std::pair<const char*, Decimal> values[] = {
      {"CARNEINSS", r.CARNEINSS}, {"CARNEDEPEN", r.CARNEDEPEN}, {"PENSAOM", L.PENSAOM}, {"NTOTDEP", L.NTOTDEP},
      {"TOTTRABT", L.TOTTRABT},   {"TOTALUGT", L.TOTALUGT},     {"TOTOUTRT", L.TOTOUTRT}, {"TOTTRABD", L.TOTTRABD},
      {"TOTALUGD", L.TOTALUGD},   {"TOTOUTRD", L.TOTOUTRD}};
  for (const auto& [name, v] : values) l += std::string(",\"") + name + "\":" + v.toString(2);
  l += ",\"DF_PAGTO\":" + jsonString(isoDate(L.paymentDate)) + ",\"ANOMES\":" + std::to_string(L.selicLast);
  return l + "}";
}

struct Typed {
  int month = 0, column = 0;
  Decimal value;
};

// "MONTH:COLUMN=VALUE", month 1 ... 12, column 2 ... 6, value with a decimal point.
std::optional<Typed> parseSet(const std::string& text) {
  const size_t colon = text.find(':'), equal = text.find('=');
  if (colon == std::string::npos || equal == std::string::npos || equal < colon) return std::nullopt;
  auto number = [](const std::string& t) -> int {
    if (t.empty() || t.size() > 2 || t.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoi(t);
  };
  Typed t;
  t.month = number(text.substr(0, colon));
  const int column = number(text.substr(colon + 1, equal - colon - 1));
  auto v = Decimal::parse(text.substr(equal + 1));
  if (t.month < 1 || t.month > 12 || column < 2 || column > 6 || !v || *v < Decimal()) return std::nullopt;
  t.column = column - 1;  // grid column 2 is stored field I2_1
  t.value = *v;
  return t;
}

}  // namespace

int batchLeao(const LeaoCommand& c, std::ostream& out, std::ostream& err) {
  tax::CalcParams params = programCalcParams();
  if (!c.payDate.empty()) {
    const std::string& p = c.payDate;
    std::optional<Date> d = exchange::dateFromIso(p);
    if (!d) {
      err << "--pay-date inválida: " << p << " (AAAA-MM-DD)\n";
      return 1;
    }
    params.paymentDate = *d;
  }
  std::vector<Typed> typed;
  for (const std::string& s : c.set) {
    auto t = parseSet(s);
    if (!t) {
      err << "--set inválido: " << s << " (MÊS:COLUNA=VALOR, mês 1 a 12, coluna 2 a 6)\n";
      return 1;
    }
    typed.push_back(*t);
  }
  auto read = readRegisteredReturn(c.cpf, err);
  if (!read) return 1;
  ReturnData& data = *read;
  const ReturnData asRead = data;
  tax::CalcResult r = tax::calculate(data, params);
  data = r.data;  // the grids as the chain leaves them: the typed cells go into these

  if (!typed.empty()) {
    if (r.leao.mode != 2 && r.leao.mode != 4) {
      err << "No modo " << tax::modeLabel(r.leao.mode)
          << " os meses vêm dos lançamentos; --set só nos modos 2 e 4\n";
      return 1;
    }
    const std::string person = c.dependent;
    if (!person.empty()) {
      bool known = false;
      for (const Record& d : data.records(3))
        known = known || (trimBlanks(d.str("CPFDEPEN")) == person && d.num("CODIDEPEN") < Decimal(98));
      if (!known) {
        err << "CPF " << person << " não é dependente dessa declaração\n";
        return 1;
      }
    }
    const tax::LeaoGrid* stored = r.leao.person(person);
    LeaoGrid g = stored ? *stored : LeaoGrid{};
    const Decimal K = params.edition->dependantMonth * Decimal(r.N_DEPEN);
    for (const Typed& t : typed) {
      Decimal value = t.value;
      if (t.column == tax::kDeductions) {
        tax::ColumnFiveEdit e = tax::CONF_CARNE(value, K, person.empty(), "");
        if (e.refused) {
          for (const auto& l : e.message) err << l << "\n";
          return 1;
        }
        if (!e.question.empty()) {
          const std::string answer = c.yes ? "S" : "N";
          err << trimBlanks(e.question[0]) << " (resposta: " << (c.yes ? "Sim" : "Não") << ")\n";
          e = tax::CONF_CARNE(value, K, true, answer);
        }
        value = e.cell;
      }
      (void)tax::typeCell(*params.edition, g, r.leao.mode, t.month, t.column, value);
    }
    // The grid into the person's record (created when missing), then the whole chain again.
    Record* rec = nullptr;
    for (Record& x : data.tables[12])
      if (!rec && trimBlanks(x.str("CPFDEPEN")) == person) rec = &x;
    if (!rec) {
      rec = &data.add(12);
      rec->set("CPF", c.cpf);
      rec->set("CPFDEPEN", person);
    }
    for (int m = 1; m <= 13; ++m)
      for (int col = tax::kIncome; col <= tax::kCorrected; ++col)
        rec->set(tax::monthField("I2_" + std::to_string(col), m), g.at(m, col));
    r = tax::calculate(data, params);
  }

  for (const LeaoGrid& g : r.leao.grids) out << gridLine(c.cpf, g, r.leao) << "\n";
  out << totalsLine(c.cpf, r) << "\n";
  if (!c.save) return 0;
  tax::writeBack(r, data);
  const std::vector<ReturnData> earlier{asRead};
  for (const auto& o : entry::writeReturns({data}, {1, 2, 9, 12}, &earlier)) {
    if (o.error.empty()) continue;
    err << "ERRO " << o.cpf << ": " << o.error << "\n";
    return 1;
  }
  return 0;
}

}  // namespace tx::shell
