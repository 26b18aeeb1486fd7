// The month-by-month worksheets of variable income: loading, computing, saving, totals.
#include "tx/gains/variable_income.h"

#include <algorithm>

#include "tx/gains/rules.h"
#include "tx/store/text.h"

namespace tx::gains {
namespace {

const Decimal kZero;

std::string monthName(const char* prefix, int m) { return prefix + std::string(m < 10 ? "0" : "") + std::to_string(m); }
int intOf(const Record& r, const char* f) { return int(r.num(f).toInt()); }

bool isWorksheet(const Record& r) { return intOf(r, "TIPO_BEM") == 4; }

Market marketOf(const Record& r) {
  std::string k = trimBlanks(r.str("DAY_TRADE"));
  if (k == "2") return Market::DayTrade;
  if (k == "3") return Market::Funds;
  return Market::Common;
}

std::string personOf(const Record& r) { return trimBlanks(r.str("CPF_DEPE")); }

Decimal cut2(Decimal v) { return DESPREZA(v, 15); }

}  // namespace

const std::array<const char*, 29>& operationLabels() {
  static const std::array<const char*, 29> l = {
      "",
      "01.Mercado à Vista - Açoes     ", "02.Mercado à Vista - Ouro      ", "03.Mer.Vista Ouro fora de bolsa",
      "04.Mercado de Opçöes - Açoes   ", "05.Mercado de Opçöes - Ouro    ", "06.Merc.de Opçöes fora de bolsa",
      "07.Mercado de Opçöes - Outros  ", "08.Mercado Futuro Dolar do EUA ", "09.Mercado Futuro - Indices    ",
      "10.Mercado Futuro - Juros      ", "11.Mercado Futuro - Outros     ", "12.Mercado a Termo - Açöes/Ouro",
      "13.Mercado a Termo - Outros    ", "14.RESUL.LIQUIDO DO MES        ", "15.RESUL.NEGAT. MES ANTERIOR   ",
      "16.BASE DE CALCULO             ", "17.PREJUIZO A COMPENSAR        ", "18.Imposto Operação comum (15%)",
      "19.Imposto no Day Trade   (20%)", "20.Total do Imposto devido     ", "21.IR fonte Day Trade no mês   ",
      "22.IR fonte D.Trade anteriores ", "23.IR fonte D.Trade a compensar", "24.IR Lei 11.033  no mês       ",
      "25.IR Lei 11.033 outros meses  ", "26.IR Lei 11.033 a compensar   ", "27.IMPOSTO A PAGAR             ",
      "28.Imposto Pago                "};
  return l;
}

const std::array<const char*, 11>& fundLabels() {
  static const std::array<const char*, 11> l = {
      "",
      "01.Resultado Liquido           ", "02.Negativo ate Mês Anterior   ", "03.BASE DE CALCULO             ",
      "04.Prejuizo a compensar        ", "05.Imposto Devido      (20%)   ", "06.Saldo IR Lei 11.033 Anterior",
      "07.IR Lei 11.033 no Mês        ", "08.IR Lei 11.033 a compensar   ", "09.IMPOSTO A PAGAR             ",
      "10.Imposto Pago                "};
  return l;
}

const std::array<const char*, 13>& monthHeadings() {
  static const std::array<const char*, 13> m = {"",      "Janeiro  ", "Fevereiro", "Março",    "Abril",
                                                "Maio",  "Junho",     "Julho",     "Agosto",   "Setembro",
                                                "Outubro", "Novembro", "Dezembro"};
  return m;
}

Worksheet PRENCHE_MAT(const ReturnData& data, Market market, const std::string& person) {
  Worksheet w;
  w.market = market;
  w.person = person;
  for (const Record& r : data.records(7)) {
    if (!isWorksheet(r) || personOf(r) != person) continue;
    Market k = marketOf(r);
    int line = intOf(r, "RVAR_NRO");
    if (market == Market::Funds) {
      if (k != Market::Funds || line < 1) continue;
      if (line > 20) line = 6;        // numbering of older years
      else if (line > 10) line = 2;
    } else {
      if (k == Market::Funds || line < 1 || line > 28) continue;
      bool take = line <= 17 ? k == market
                  : line == 19 ? k == Market::DayTrade
                  : (line == 24 || line == 28) ? k == Market::Common && market == Market::Common
                  : true;
      if (!take) continue;
    }
    for (int m = 1; m <= 12; ++m) w.at(line, m) = r.num(monthName("REC_MES", m));
  }
  return w;
}

void SOMA_RENVAR(Worksheet& c, Worksheet& d) {
  const GainRules& rules = gainRules();
  for (Worksheet* w : {&c, &d}) {
    if (w->at(15, 1) > kZero) w->at(15, 1) = -w->at(15, 1);
    for (int m = 1; m <= 12; ++m) {
      Decimal net;
      for (int l = 1; l <= 13; ++l) net += w->at(l, m);
      w->at(14, m) = net;
      Decimal S = net + w->at(15, m);
      if (m < 12) w->at(15, m + 1) = S.isNegative() ? S : kZero;
      w->at(16, m) = max(S, kZero);
      w->at(17, m) = min(S, kZero);
    }
  }
  // The consolidation of the month, shared by both worksheets: tax of each market, day-trade
  // withholding carried, Law 11.033 withholding carried, tax to pay and paid.
  for (int m = 1; m <= 12; ++m) {
    Decimal t18 = cut2(c.at(16, m) * rules.commonRate);
    Decimal t19 = cut2(d.at(16, m) * rules.dayTradeRate);
    Decimal t21 = d.at(21, m), t22 = d.at(22, m), t24 = c.at(24, m), t25 = c.at(25, m);
    Decimal t20 = t18 + t19;
    Decimal P = t20 - t21 - t22;
    Decimal t23 = P.isNegative() ? -P : kZero;
    Decimal L = t24 + t25, t26, t27;
    if (P.isNegative()) {
      t26 = L;
    } else {
      Decimal F = P - L;
      if (F > kZero) t27 = F;
      else t26 = -F;
    }
    for (Worksheet* w : {&c, &d}) {
      w->at(18, m) = t18;
      w->at(19, m) = t19;
      w->at(20, m) = t20;
      w->at(21, m) = t21;
      w->at(22, m) = t22;
      w->at(23, m) = t23;
      w->at(24, m) = t24;
      w->at(25, m) = t25;
      w->at(26, m) = t26;
      w->at(27, m) = t27;
      w->at(28, m) = c.at(28, m);
    }
    if (m < 12) {
      d.at(22, m + 1) = t23;
      c.at(25, m + 1) = t26;
    }
  }
}

void SOMA_RENVAR(Worksheet& w) {
  const GainRules& rules = gainRules();
  for (int m = 1; m <= 12; ++m) {
    if (w.at(2, m) > kZero) w.at(2, m) = -w.at(2, m);
    Decimal S = w.at(1, m) + w.at(2, m);
    w.at(3, m) = S.isNegative() ? kZero : S;
    w.at(4, m) = S.isNegative() ? S : kZero;
    if (m < 12) w.at(2, m + 1) = S.isNegative() ? S : kZero;
    w.at(5, m) = cut2(w.at(3, m) * rules.fundRate);
    Decimal W = w.at(6, m) + w.at(7, m);
    Decimal P = w.at(5, m) - W;
    w.at(8, m) = P.isNegative() ? -P : kZero;
    w.at(9, m) = P.isNegative() ? kZero : P;
    if (m < 12) w.at(6, m + 1) = W > kZero ? w.at(8, m) : kZero;
  }
}

std::string inputRefusal(Market market, int line, int month) {
  const std::string refused = "Não é permitido inserir valor nesse campo.";
  if (market == Market::Funds) {
    if (line == 1 || line == 7 || line == 10) return "";
    if ((line == 2 || line == 6) && month == 1) return "";
    return refused;
  }
  if (line >= 1 && line <= 13) return "";
  if (line == 15) return month == 1 ? "" : refused;
  if (line == 27 || line == 19) return refused;
  if (market == Market::DayTrade) {
    if (line == 21 || (line == 22 && month == 1)) return "";
    if (line == 24 || line == 28) return "Lance o valor do imposto pago na operação comum";
    return refused;
  }
  if (line == 24 || line == 28 || (line == 25 && month == 1)) return "";
  return refused;
}

void GRAVA_RV(ReturnData& data, const Worksheet& w) {
  auto& recs = data.tables[7];
  const char kind = char('0' + int(w.market));
  recs.erase(std::remove_if(recs.begin(), recs.end(),
                            [&](const Record& r) {
                              return isWorksheet(r) && personOf(r) == w.person && marketOf(r) == w.market;
                            }),
             recs.end());
  int last = w.market == Market::Funds ? 10 : w.market == Market::DayTrade ? 26 : 28;
  for (int line = 1; line <= last; ++line) {
    bool any = false;
    for (int m = 1; m <= 12; ++m) any = any || !w.at(line, m).isZero();
    if (!any) continue;
    Record& r = data.add(7);
    r.set("TIPO_BEM", Decimal(4));
    r.set("BEM_NRO", kZero);
    r.set("RVAR_NRO", Decimal(line));
    r.set("DAY_TRADE", std::string(1, kind));
    r.set("CPF_DEPE", w.person);
    for (int m = 1; m <= 12; ++m) r.set(monthName("REC_MES", m), w.at(line, m));
  }
}

std::vector<std::string> worksheetPersons(const ReturnData& data) {
  std::vector<std::string> out;
  for (const Record& r : data.records(7))
    if (isWorksheet(r) && std::find(out.begin(), out.end(), personOf(r)) == out.end()) out.push_back(personOf(r));
  std::sort(out.begin(), out.end());  // "" (the taxpayer) first
  return out;
}

PersonWorksheets personWorksheets(const ReturnData& data, const std::string& person) {
  PersonWorksheets p;
  for (const Record& r : data.records(7)) {
    if (!isWorksheet(r) || personOf(r) != person) continue;
    (marketOf(r) == Market::Funds ? p.hasFunds : p.hasOperations) = true;
  }
  p.common = PRENCHE_MAT(data, Market::Common, person);
  p.dayTrade = PRENCHE_MAT(data, Market::DayTrade, person);
  p.funds = PRENCHE_MAT(data, Market::Funds, person);
  SOMA_RENVAR(p.common, p.dayTrade);
  SOMA_RENVAR(p.funds);
  return p;
}

VariableIncomeTotals CALC_GRV(const ReturnData& data) {
  VariableIncomeTotals t;
  Decimal gains, losses, recovered;
  for (const std::string& person : worksheetPersons(data)) {
    PersonWorksheets p = personWorksheets(data, person);
    for (const Worksheet* w : {&p.common, &p.dayTrade}) {
      for (int m = 1; m <= 12; ++m) {
        Decimal v = w->at(14, m);
        (v > kZero ? gains : losses) += v;
        t.I4_03 += w->at(16, m);
      }
      // Loss carried in January less the loss still left in December, for this market only.
      Decimal used = -(w->at(15, 1) - w->at(17, 12));
      if (w->at(15, 1).isNegative() && used > kZero) recovered += used;
    }
    for (int m = 1; m <= 12; ++m) {
      t.I13_47 += p.dayTrade.at(21, m) + p.common.at(24, m) + p.common.at(28, m);
      t.I13_48 += p.common.at(24, m);
      Decimal v = p.funds.at(1, m);
      (v > kZero ? gains : losses) += v;
      if (p.funds.at(3, m) > kZero) t.I4_03 += p.funds.at(3, m);
      t.I13_47 += p.funds.at(10, m);
    }
    Decimal used = -(p.funds.at(2, 1) - p.funds.at(4, 12));
    if (p.funds.at(2, 1).isNegative() && used > kZero) recovered += used;
  }
  t.I3_20 = recovered;
  t.I4_03 = max(t.I4_03 - t.I13_47, kZero);
  t.LUCRRVA = gains;
  t.PREJRVA = -losses;
  return t;
}

std::vector<Record> nextYearOpening(const ReturnData& data) {
  std::vector<Record> out;
  const Layout* layout = nullptr;
  for (const Record& r : data.records(7)) layout = r.layout();
  auto add = [&](const std::string& person, Market market, int line, Decimal v) {
    if (v.isZero()) return;
    Record r(layout);
    r.set("CPF", data.cpf);
    r.set("TIPO_BEM", Decimal(4));
    r.set("RVAR_NRO", Decimal(line));
    r.set("DAY_TRADE", std::string(1, char('0' + int(market))));
    r.set("CPF_DEPE", person);
    r.set("REC_MES01", v);
    out.push_back(std::move(r));
  };
  for (const std::string& person : worksheetPersons(data)) {
    PersonWorksheets p = personWorksheets(data, person);
    if (p.hasOperations) {
      add(person, Market::Common, 15, min(p.common.at(17, 12), kZero));
      add(person, Market::DayTrade, 15, min(p.dayTrade.at(17, 12), kZero));
      add(person, Market::DayTrade, 22, max(p.dayTrade.at(23, 12), kZero));
    }
    if (p.hasFunds) {
      add(person, Market::Funds, 2, min(p.funds.at(4, 12), kZero));
      add(person, Market::Funds, 6, max(p.funds.at(8, 12), kZero));
    }
  }
  return out;
}

}  // namespace tx::gains
