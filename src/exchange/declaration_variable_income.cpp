// Stock-market operations and real-estate funds month by month, from the worksheet lines of
// the capital-gains table (rendaVariavel, rendaVariavelDependente, fundosInvestimentos,
// fundosInvestimentosDependente).
#include <array>

#include "declaration_sections.h"
#include "tx/gains/variable_income.h"
#include "tx/store/text.h"
#include "tx/tax/return_data.h"

namespace tx::exchange::detail {
namespace {

bool worksheetLine(const Record& r) {
  return intOf(r.num("TIPO_BEM")) == 4;
}

bool owner(const Record& r, const std::string& cpf) {
  return trimBlanks(r.str("CPF_DEPE")) == cpf;
}

bool hasLines(const Sheet& s, const std::string& cpf, bool funds) {
  for (const Record& r : s.data.records(7)) {
    if (!worksheetLine(r) || !owner(r, cpf)) continue;
    std::string k = trimBlanks(r.str("DAY_TRADE"));
    if (funds ? k == "3" : (k == "1" || k == "2")) return true;
  }
  return false;
}

// MES_A_MES_RV: one month of common and day-trade operations, from the person's worksheets as
// the computation works them out (the same values the summary and the statement take).
void MES_A_MES_RV(Element parent, const gains::PersonWorksheets& p, int month) {
  std::array<std::array<Decimal, 3>, 29> v{};
  for (int line = 1; line <= 28; ++line) {
    v[line][1] = p.common.at(line, month);
    v[line][2] = p.dayTrade.at(line, month);
  }
  Element m = parent.child(monthElement(month));
  m.A("impostoApagar", v[18][1])
      .A("impostoPago", v[28][1])
      .A("impostoRetidoFonteLei11033", v[24][1])
      .A("impostoRetidoFonteLei11033MesesAnteriores", v[25][1])
      .A("impostoRetidoFonteLei11033MesesCompensar", v[26][1])
      .A("irFonteDayTradeAcompensar", v[23][2])
      .A("irFonteDayTradeMesAtual", v[21][2])
      .A("irFonteDayTradeMesesAnteriores", v[22][2])
      .A("totalImpostoDevido", v[27][1]);
  for (int col = 1; col <= 2; ++col) {
    m.child(col == 1 ? "operacoesComuns" : "operacoesDayTrade")
        .L("aliquotaDoImposto", col == 1 ? "15%" : "20%")
        .A("baseCalculoImposto", v[16][col])
        .A("impostoDevido", v[col == 1 ? 18 : 19][col])
        .A("mercadoFuturoDolar", v[8][col])
        .A("mercadoFuturoIndices", v[9][col])
        .A("mercadoFuturoJuros", v[10][col])
        .A("mercadoFuturoOutros", v[11][col])
        .A("mercadoOpcoesAcoes", v[4][col])
        .A("mercadoOpcoesForaDeBolsa", v[6][col])
        .A("mercadoOpcoesOuro", v[5][col])
        .A("mercadoOpcoesOutros", v[7][col])
        .A("mercadoTermoAcoes", v[12][col])
        .A("mercadoTermoOutros", v[13][col])
        .A("mercadoVistaAcoes", v[1][col])
        .A("mercadoVistaForaBolsa", v[3][col])
        .A("mercadoVistaOuro", v[2][col])
        .A("prejuizoCompensar", -v[17][col])
        .A("resultadoLiquidoMes", v[14][col])
        .A("resultadoNegativoMesAnterior", -v[15][col]);
  }
}

// MES_A_MES_FI: one month of real-estate funds, from the computed worksheet.
void MES_A_MES_FI(Element parent, const gains::Worksheet& funds, int month) {
  std::array<Decimal, 11> v{};
  for (int line = 1; line <= 10; ++line) v[line] = funds.at(line, month);
  if (v[2] < Decimal()) v[2] = -v[2];
  parent.child(monthShort(month).c_str())
      .L("aliquotaImposto", "20,00")
      .A("baseCalcImposto", v[3])
      .A("impostoAPagar", v[9])
      .A("impostoDevido", v[5])
      .A("impostoPago", v[10])
      .A("impostoRetidoCompensar", v[8])
      .A("impostoRetidoFonte", v[7])
      .A("impostoRetidoMesesAnteriores", v[6])
      .A("prejuizoCompensar", v[4].abs())
      .A("resultLiquidoMes", v[1])
      .A("resultNegativoAnterior", v[2]);
}

void operations(Element parent, const Sheet& s, const std::string& cpf) {
  Element e = parent.child("rendaVariavel");
  for (const char* t : {"totalBaseCalculo", "totalIRFonteDayTrade", "totalImpostoAPagar",
                        "totalImpostoPago", "totalImpostoRetidoFonteLei11033"})
    e.A(t, Decimal());
  gains::PersonWorksheets p = gains::personWorksheets(s.data, cpf);
  for (int m = 1; m <= 12; ++m) MES_A_MES_RV(e, p, m);
}

// The dependants who may have worksheet lines: a CPF and a code below 98.
std::vector<const Person*> lineOwners(const Sheet& s, bool funds) {
  std::vector<const Person*> out;
  for (const Person& p : s.MATDEP)
    if (!p.cpf.empty() && p.code < 98 && hasLines(s, p.cpf, funds)) out.push_back(&p);
  return out;
}

}  // namespace

void writeVariableIncome(Element classe, Sheet& s) {
  operations(classe, s, "");
  Element deps = classe.child("rendaVariavelDependente");
  deps.L("tipoItens", "serpro.ppgd.irpf.rendavariavel.ItemRendaVariavelDependente");
  for (const char* t : {"totalBaseCalculo", "totalIRFonteDayTrade", "totalImpostoAPagar",
                        "totalImpostoPago", "totalImpostoRetidoFonteLei11033"})
    deps.A(t, Decimal());
  for (const Person* p : lineOwners(s, false)) {
    Element item = deps.child("item");
    item.C("cpf", p->cpf);
    operations(item, s, p->cpf);
  }

  Element funds = classe.child("fundosInvestimentos");
  for (const char* t : {"totalBaseCalcImposto", "totalImpostoDevido", "totalImpostoPago",
                        "totalImpostoRetidoFonteLei11033"})
    funds.A(t, Decimal());
  const gains::Worksheet own = gains::personWorksheets(s.data, "").funds;
  for (int m = 1; m <= 12; ++m) MES_A_MES_FI(funds, own, m);
  Element fdeps = classe.child("fundosInvestimentosDependente");
  fdeps.L("tipoItens", "serpro.ppgd.irpf.rendavariavel.ItemFundosInvestimentosDependente");
  for (const char* t : {"totalBaseCalculo", "totalImpostoDevido", "totalImpostoPago",
                        "totalImpostoRetidoFonteLei11033"})
    fdeps.A(t, Decimal());
  for (const Person* p : lineOwners(s, true)) {
    Element item = fdeps.child("item");
    item.C("cpf", p->cpf);
    Element f = item.child("fundosInvestimentos");
    f.A("totalBaseCalcImposto", Decimal())
        .A("totalImpostoDevido", Decimal())
        .A("totalImpostoPago", Decimal());
    const gains::Worksheet theirs = gains::personWorksheets(s.data, p->cpf).funds;
    for (int m = 1; m <= 12; ++m) MES_A_MES_FI(f, theirs, m);
  }
}

}  // namespace tx::exchange::detail
