// The capital-gains section (gcap). This version writes the section of a return without
// capital-gain records (SEMGANHO); the items and consolidations belong here when capital gains
// are exported.
#include "declaration_sections.h"

namespace tx::exchange::detail {
namespace {

const char* const kZero = "0,00";
const char* const kNoCpf = "   .   .   -  ";
const char* const kNoDate = "  /  /    ";

void zeroTotals(Element e, std::initializer_list<const char*> names) {
  for (const char* n : names) e.L(n, kZero);
}

}  // namespace

bool writeCapitalGains(Element classe, Sheet& s) {
  for (const Record& r : s.data.records(7))
    if (intOf(r.num("TIPO_BEM")) != 4) {
      s.notice({"Os ganhos de capital não são transferidos nesta versão:", "preencha-os no programa da Receita"});
      break;
    }
  Element g = classe.child("gcap");
  g.child("ids").L("tipoItens", "serpro.ppgd.irpf.gcap.IdDemonstrativoGCAP");
  const auto twelve = {"totalImpostoDevidoAnoAtual",
                       "totalImpostoDiferidoAnosAnteriores",
                       "totalImpostoDiferidoAnosPosteriores",
                       "totalImpostoPagoBrasil",
                       "totalImpostoPagoExterior",
                       "totalImpostoReferenteAlienacaoAnoAtual",
                       "totalImpostoTotal",
                       "totalRendIsentosNaoTributaveisBrasil",
                       "totalRendIsentosNaoTributaveisExterior",
                       "totalRendSujeitosTributacaoBrasil",
                       "totalRendSujeitosTributacaoExterior",
                       "totalValorIRF"};
  Element im = g.child("bensImoveis");
  im.L("tipoItens", "serpro.ppgd.irpf.gcap.alienacao.AlienacaoBemImovel");
  zeroTotals(im, twelve);
  Element mo = g.child("bensMoveis");
  mo.L("tipoItens", "serpro.ppgd.irpf.gcap.alienacao.AlienacaoBemMovel");
  zeroTotals(mo, twelve);
  Element ps = g.child("pSocietarias");
  ps.L("tipoItens", "serpro.ppgd.irpf.gcap.alienacao.AlienacaoParticipacaoSocietaria");
  zeroTotals(ps,
             {"totalImpostoDevidoAnoAtual", "totalImpostoDiferidoAnosAnteriores",
              "totalImpostoDiferidoAnosPosteriores", "totalImpostoPago",
              "totalImpostoReferenteAlienacaoAnoAtual", "totalImpostoTotal",
              "totalRendIsentosNaoTributaveis", "totalRendSujeitosTributacao", "totalValorIRF"});
  g.child("especie")
      .L("aliquotaMedia", "0,000000")
      .L("cpf", kNoCpf)
      .L("dataFimPermanencia", kNoDate)
      .L("dataInicioPermanencia", kNoDate)
      .L("ganhoCapitalTotal", kZero)
      .L("impostoDevido", kZero)
      .L("tipoItens", "serpro.ppgd.irpf.gcap.especie.MoedaAlienada");
  g.child("consolidacoesBrasil").L("tipoItens", "serpro.ppgd.irpf.gcap.consolidacao.Consolidacao");
  g.child("consolidacoesExterior")
      .L("tipoItens", "serpro.ppgd.irpf.gcap.consolidacao.Consolidacao");
  for (const char* name : {"consolidacaoGeralBrasil", "consolidacaoGeralExterior"}) {
    Element c = g.child(name);
    c.L("cpf", kNoCpf).L("dataFimPermanencia", kNoDate).L("dataInicioPermanencia", kNoDate);
    zeroTotals(
        c, {"impostoDevidoAnoAtual", "impostoDiferidoAnosAnteriores",
            "impostoDiferidoAnosPosteriores", "impostoReferenteAlienacaoAnoAtual", "impostoTotal",
            "totalImpostoPago", "totalRendIsentosNaoTributaveis", "totalRendSujeitosTributacao"});
  }
  g.child("consolidacaoGeralEspecie")
      .L("ganhoCapitalTotal", kZero)
      .L("impostoDevido", kZero)
      .L("tipoItens", "serpro.ppgd.irpf.gcap.consolidacao.ConsolidacaoEspecie");
  return true;
}

}  // namespace tx::exchange::detail
