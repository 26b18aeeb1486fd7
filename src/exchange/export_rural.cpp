// The rural-activity section (atividadeRural). This version writes the section of a return
// without rural activity; the activity's own content belongs here when rural returns are
// exported.
#include "declaration_sections.h"

namespace tx::exchange::detail {
namespace {

const char* const kZero = "0,00";

// ZEBVAZIO: the content of an activity without data (Brazil or abroad).
void emptyActivity(Element parent, bool brazil) {
  Element a = parent.child(brazil ? "brasil" : "exterior");
  a.child("identificacaoImovel")
      .L("tipoItens", brazil ? "serpro.ppgd.irpf.atividaderural.brasil.ImovelARBrasil"
                             : "serpro.ppgd.irpf.atividaderural.ImovelAR")
      .L("ultimoIndiceGerado", "");
  if (brazil) {
    Element rd = a.child("receitasDespesas");
    rd.L("totalDespesas", kZero).L("totalReceita", kZero);
    for (int m = 1; m <= 12; ++m)
      rd.child(monthElement(m))
          .L("despesaCusteioInvestimento", kZero)
          .L("receitaBrutaMensal", kZero);
    a.child("apuracaoResultado")
        .L("compensacaoPrejuizoExerciciosAnteriores", kZero)
        .L("despesaCusteio", kZero)
        .L("limiteVintePorCentoReceitaBruta", kZero)
        .L("opcaoFormaApuracao", "")
        .L("prejuizoCompensar", kZero)
        .L("prejuizoExercicioAnterior", kZero)
        .L("receitaBrutaTotal", kZero)
        .L("receitaRecebidaContaVenda", kZero)
        .L("resultadoI", kZero)
        .L("resultadoNaoTributavel", kZero)
        .L("resultadoTributavel", kZero)
        .L("valorAdiantamento", kZero);
  } else {
    a.child("receitasDespesas")
        .L("tipoItens", "serpro.ppgd.irpf.atividaderural.exterior.ReceitaDespesa")
        .L("totais", kZero);
    a.child("apuracaoResultado")
        .L("compensacaoPrejuizoExerciciosAnteriores", kZero)
        .L("limiteVintePorCentoReceitaBruta", kZero)
        .L("opcaoFormaApuracao", "")
        .L("prejuizoCompensar", kZero)
        .L("prejuizoExercicioAnterior", kZero)
        .L("receitaRecebidaContaVenda", kZero)
        .L("resultadoI_EmDolar", kZero)
        .L("resultadoI_EmReais", kZero)
        .L("resultadoNaoTributavel", kZero)
        .L("resultadoTributavel", kZero)
        .L("valorAdiantamento", kZero);
  }
  Element herd = a.child("movimentacaoRebanho");
  for (const char* kind : {"bovinos", "suinos", "caprinos", "asininos", "outros"})
    herd.child(kind)
        .L("aquisicoesAno", kZero)
        .L("consumo", kZero)
        .L("estoqueFinal", kZero)
        .L("estoqueInicial", kZero)
        .L("nascidosAno", kZero)
        .L("vendas", kZero);
  a.child("dividas").L("tipoItens", "serpro.ppgd.irpf.atividaderural.DividaAR");
}

}  // namespace

bool writeRural(Element classe, Sheet& s) {
  if (s.reg.str("TEMRURAL") == "S")
    s.notice({"A atividade rural não é transferida nesta versão:", "preencha-a no programa da Receita"});
  Element rural = classe.child("atividadeRural");
  emptyActivity(rural, true);
  emptyActivity(rural, false);
  rural.child("bens")
      .L("tipoItens", "serpro.ppgd.irpf.atividaderural.BemAR")
      .L("ultimoIndiceGerado", "0");
  return true;
}

}  // namespace tx::exchange::detail
