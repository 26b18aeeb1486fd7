// Income from legal entities of the titular and the dependants, and income whose tax is
// suspended by a court (rendPJ, rendPJComExigibilidade).
#include "declaration_sections.h"
#include "tx/store/text.h"

namespace tx::exchange::detail {
namespace {

void companyCollection(Element parent, Sheet& s, bool titular) {
  const CompanySums& k = titular ? s.titular : s.dependants;
  Element c = parent.child(titular ? "colecaoRendPJTitular" : "colecaoRendPJDependente");
  c.S("niMaiorFontePagadora", k.largestPayer)
      .L("tipoItens", "serpro.ppgd.irpf.rendpj.RendPJTitular")
      .A("totaisContribuicaoPrevOficial", k.socialSecurity)
      .A("totaisDecimoTerceiro", k.thirteenth)
      .A("totaisIRRFDecimoTerceiro", k.thirteenthWithheld)
      .A("totaisImpostoRetidoFonte", k.withheld)
      .A("totaisRendRecebidoPJ", k.income);
  for (const Record& r : s.data.records(2)) {
    if (r.str("I1_1") != (titular ? "J" : "D") || r.num("I1_18") > Decimal()) continue;
    if (trimBlanks(r.str("I1_2")).empty() && trimBlanks(r.str("I1_3")).empty()) continue;
    if (r.num("I1_4").isZero() && r.num("I1_5").isZero() && r.num("I1_6").isZero() &&
        r.num("I1_7").isZero())
      continue;
    Element i = c.child("item");
    i.A("IRRFDecimoTerceiro", r.num("I1_39"))
        .S("NIFontePagadora", r.str("I1_3"))
        .A("contribuicaoPrevOficial", r.num("I1_6"));
    if (titular)
      i.D("dataComunicacaoSaida", r.date("DT_LC"));
    else
      i.C("cpfDependente", r.str("I1_8"));
    i.A("decimoTerceiro", r.num("I1_7"))
        .A("impostoRetidoFonte", r.num("I1_5"))
        .T("nomeFontePagadora", r.str("I1_2"))
        .A("rendRecebidoPJ", r.num("I1_4"));
  }
}

void suspendedCollection(Element parent, Sheet& s, bool titular) {
  const char* kind = titular ? "J" : "D";
  Decimal deposits, suspended;
  for (const Record& r : s.data.records(2)) {
    if (r.str("I1_1") != kind) continue;
    deposits += r.num("I1_20");
    suspended += r.num("I1_19");
  }
  if (!titular) s.judicialDepositsDependants = deposits;
  Element c = parent.child(titular ? "colecaoRendPJComExigibilidadeTitular"
                                   : "colecaoRendPJComExigibilidadeDependente");
  c.L("tipoItens", "serpro.ppgd.irpf.rendpjexigibilidade.RendPJComExigibilidadeTitular")
      .A("totaisDepositoJudicial", deposits)
      .A("totaisRendPJExigSuspensa", suspended);
  if (deposits <= Decimal() && suspended <= Decimal()) return;
  for (const Record& r : s.data.records(2)) {
    if (r.str("I1_1") != kind || (r.num("I1_19") <= Decimal() && r.num("I1_20") <= Decimal()))
      continue;
    Element i = c.child("item");
    i.S("NIFontePagadora", r.str("I1_3"));
    if (!titular) i.C("cpfDependente", r.str("I1_8"));
    i.A("depositoJudicial", r.num("I1_20"))
        .T("nomeFontePagadora", r.str("I1_2"))
        .A("rendExigSuspensa", r.num("I1_19"));
  }
}

}  // namespace

void writeCompanyIncome(Element classe, Sheet& s) {
  Element pj = classe.child("rendPJ");
  pj.A("totalRendRecebPessoaJuridica", s.titular.income + s.dependants.income);
  companyCollection(pj, s, true);
  companyCollection(pj, s, false);
  Element ex = classe.child("rendPJComExigibilidade");
  suspendedCollection(ex, s, true);
  suspendedCollection(ex, s, false);
}

}  // namespace tx::exchange::detail
