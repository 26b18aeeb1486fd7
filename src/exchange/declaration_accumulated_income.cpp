// Income received in arrears (rendimentos recebidos acumuladamente) of the titular and the
// dependants (rendAcm).
#include "declaration_sections.h"
#include "tx/store/text.h"

namespace tx::exchange::detail {
namespace {

struct Sums {
  Decimal social, withheld, alimony, income, due, over65;
};

// FAZ_ACUMULADO: the collection of kind "A" records of the titular (which = 1) or dependants.
void FAZ_ACUMULADO(Element parent, Sheet& s, int which) {
  std::vector<const Record*> marked;
  for (const Record& r : s.data.records(2)) {
    if (r.str("I1_1") != "A") continue;
    bool dependant = r.str("I1_11") == "N";
    if ((which == 1) != dependant) marked.push_back(&r);
  }
  Sums adjust, exclusive;
  for (const Record* r : marked) {
    bool adj = r->str("TIPOCR") == "S";
    Sums& k = adj ? adjust : exclusive;
    k.social += r->num("I1_6");
    k.withheld += r->num("I1_5");
    k.alimony += r->num("I1_12");
    k.income += r->num("I1_25");
    k.over65 += r->num("I1_17");
    if (!adj) k.due += r->num("I1_20");
  }
  if (exclusive.due > Decimal())
    s.notice({"Confira no Rendimento Recebido Acumulado", "o valor do imposto devido no RRA"});

  Element c = parent.child(which == 1 ? "colecaoRendAcmTitular" : "colecaoRendAcmDependente");
  c.L("tipoItens", "serpro.ppgd.irpf.rendacm.RendAcmTitular")
      .A("totaisContribuicaoPrevOficial", adjust.social + exclusive.social)
      .A("totaisContribuicaoPrevOficialAjuste", adjust.social)
      .A("totaisContribuicaoPrevOficialExclusiva", exclusive.social)
      .A("totaisImpostoDevidoRRA", exclusive.due)
      .A("totaisImpostoRetidoFonte", adjust.withheld + exclusive.withheld)
      .A("totaisImpostoRetidoFonteAjuste", adjust.withheld)
      .A("totaisImpostoRetidoFonteExclusiva", exclusive.withheld)
      .A("totaisPensaoAlimenticia", adjust.alimony + exclusive.alimony)
      .A("totaisPensaoAlimenticiaAjuste", adjust.alimony)
      .A("totaisPensaoAlimenticiaExclusiva", exclusive.alimony)
      .A("totaisRendRecebidos", adjust.income + exclusive.income)
      .A("totaisRendRecebidosAjuste", adjust.income)
      .A("totaisRendRecebidosExclusiva", exclusive.income);
  if (adjust.income + exclusive.income + adjust.over65 + exclusive.over65 <= Decimal()) return;
  for (const Record* r : marked) {
    Element i = c.child("item");
    i.A("contribuicaoPrevOficial", r->num("I1_6"));
    if (which != 1) i.C("cpfDependente", r->str("I1_8"));
    i.A("impostoDevidoRRA", r->num("I1_20"))
        .A("impostoRetidoFonte", r->num("I1_5"))
        .L("mesRecebimento", POEASPAS(r->str("I1_36"), TextForm::TwoDigits))
        .S("niFontePagadora", r->str("I1_3"))
        .T("nomeFontePagadora", r->str("I1_2"))
        .M("numMeses", r->num("I1_21"))
        .L("opcaoTributacao", r->str("TIPOCR") == "S" ? "A" : "E")
        .A("parcIsenta65Anos", r->num("I1_17"))
        .A("pensaoAlimenticia", r->num("I1_12"))
        .A("rendRecebidos", r->num("I1_4") + r->num("I1_17"))
        .A("rendRecebidosInformado", r->num("I1_4"))
        .A("valorJuros", r->num("I1_9"));
    Element box = i.child("pensaoAlimenticiaQuadroAuxiliar");
    box.L("tipoItens", "serpro.ppgd.irpf.rendpf.ItemQuadroPensaoAlimenticia")
        .A("totais", r->num("I1_12"));
    if (r->num("I1_12") <= Decimal()) continue;
    std::string recipient, who = trimBlanks(r->str("I1_22"));
    for (const Record& p : s.data.records(3))
      if (!who.empty() && trimBlanks(p.str("CPFDEPEN")) == who) recipient = p.str("NOMEDEPEN");
    box.child("item").T("alimentando", recipient).A("valor", r->num("I1_12"));
  }
}

}  // namespace

void writeAccumulatedIncome(Element classe, Sheet& s) {
  Element acm = classe.child("rendAcm");
  acm.A("totalRendRecebAcumuladamente", Decimal());
  FAZ_ACUMULADO(acm, s, 1);
  FAZ_ACUMULADO(acm, s, 2);
}

}  // namespace tx::exchange::detail
