// Exempt income and income taxed exclusively at source, with their auxiliary boxes
// (rendIsentos, rendTributacaoExclusiva).
#include "declaration_sections.h"
#include "tx/store/text.h"

namespace tx::exchange::detail {
namespace {

struct Box {
  const char* element;
  const char* items;  // tipoItens
  Decimal total;
  const char* field;  // item field of the income records
  int layout;
};

// ENCHEQUADRO: one item per income record of kind J, D or A whose item field is positive.
void ENCHEQUADRO(Element box, const Sheet& s, const char* field, int layout) {
  for (const Record& r : s.data.records(2)) {
    std::string kind = r.str("I1_1");
    if ((kind != "J" && kind != "D" && kind != "A") || r.num(field) <= Decimal()) continue;
    const bool titular = kind == "J";
    std::string beneficiary = titular ? s.CCPF : cpfMask(r.str("I1_8"));
    const char* type = titular ? "Titular" : "Dependente";
    Element i = box.child("item");
    switch (layout) {
      case 1:
        i.S("cnpjEmpresa", r.str("I1_3"))
            .L("cpfBeneficiario", beneficiary)
            .T("nomeFonte", r.str("I1_2"))
            .L("tipoBeneficiario", type)
            .A("valor", r.num(field))
            .A("valor13Salario", std::string_view(field) == "I1_17" ? r.num("I1_43") : Decimal());
        break;
      case 2:
        i.L("cpfBeneficiario", beneficiary)
            .S("niDoadorEspolio", r.str("I1_3"))
            .T("nomeDoadorEspolio", r.str("I1_2"))
            .L("tipoBeneficiario", type)
            .A("valor", r.num(field))
            .A("valor13Salario", Decimal());
        break;
      case 4:
        i.L("cpfBeneficiario", beneficiary)
            .L("tipoBeneficiario", type)
            .A("valor", r.num(field))
            .A("valor13Salario", Decimal());
        break;
      case 5:
        i.S("cnpjEmpresa", r.str("I1_3"))
            .L("cpfBeneficiario", beneficiary)
            .T("descricaoRendimento", r.str("I1_35"))
            .T("nomeFonte", r.str("I1_2"))
            .L("tipoBeneficiario", type)
            .A("valor", r.num(field))
            .A("valor13Salario", r.num("I1_43"));
        break;
      case 6:
        i.L("cpfBeneficiario", beneficiary)
            .S("niEmpresa", r.str("I1_3"))
            .T("nomeFonte", r.str("I1_2"))
            .L("tipoBeneficiario", type)
            .A("valor", r.num("I1_18"))
            .A("valor13Salario", r.num("I1_7"))
            .A("valorIRRF", r.num("I1_5"))
            .A("valorIRRF13Salario", r.num("I1_39"))
            .A("valorPrevidenciaOficial", r.num("I1_6"))
            .A("valorTotal", r.num("I1_18") + r.num("I1_7"));
        break;
    }
  }
}

void boxes(Element parent, const Sheet& s, const std::vector<Box>& list) {
  for (const Box& b : list) {
    Element e = parent.child(b.element);
    e.L("tipoItens", b.items).A("totais", b.total);
    if (b.total > Decimal()) ENCHEQUADRO(e, s, b.field, b.layout);
  }
}

const char* const kDetailed = "serpro.ppgd.irpf.ItemQuadroTransporteDetalhado";
const char* const kNoId = "serpro.ppgd.irpf.ItemQuadroRendimentosNI";
const char* const kGains = "serpro.ppgd.irpf.ItemQuadroGanhosAcoesOuro";
const char* const kOther = "serpro.ppgd.irpf.ItemQuadroOutrosRendimentos";

}  // namespace

void writeExemptAndExclusive(Element classe, Sheet& s) {
  const Record& t = s.tot;
  Element ex = classe.child("rendIsentos");
  ex.A("bensPequenoValorInformado", t.num("I3_04GCPV"))
      .A("bensPequenoValorTransportado", t.num("I3_04GCPVC"))
      .A("bolsaEstudos", s.I3(1))
      .A("capitalApolices", s.I3(2))
      .A("ganhosCapitalOuro", s.I3(19))
      .A("ganhosLiquidosAcoes", s.I3(18))
      .A("impostoRendasAnterioresCompensadoJudicialmente", s.I3(12))
      .A("incorporacaoReservaCapital", s.I3(14))
      .A("indenizacoes", s.I3(3))
      .A("lucroAlienacao", s.I3(4))
      .A("lucroRecebido", s.I3(5))
      .A("meacaoDissolucao", s.I3(17))
      .A("medicosResidentes", s.I3(15))
      .A("moedaEstrangeiraEspecieInformado", t.num("I3_04EXTR"))
      .A("outros", s.I3(24))
      .A("outrosBensImoveisInformado", t.num("I3_04REDU"))
      .A("outrosBensImoveisTransportado", t.num("I3_04REDUC"))
      .A("parcIsentaAposentadoria", s.I3(6))
      .A("parcIsentaAtivRural", s.I3(11))
      .A("pensao", s.I3(7))
      .A("poupanca", s.I3(8))
      .A("recuperacaoPrejuizosBolsaValores", s.I3(20))
      .A("rendAssalariadosMoedaEstrangeira", s.I3(13))
      .A("rendSocio", s.I3(9))
      .A("restituicaoImpostoRendaAnosAnteriores", s.I3(23))
      .A("somaBensPequenoValor", t.num("I3_04GCPV") + t.num("I3_04GCPVC"))
      .A("somaOutrosBensImoveis", t.num("I3_04REDU") + t.num("I3_04REDUC"))
      .A("somaUnicoImovel", t.num("I3_04UNIC") + t.num("I3_04UNICC"))
      .A("total", s.I13(44))
      .A("totalInformado", t.num("I3_04GCPV"))
      .A("totalTransportado", s.I3(4))
      .A("transferencias", s.I3(10))
      .A("transportadorCargas", s.I3(21))
      .A("transportadorPassageiros", s.I3(22))
      .A("unicoImovelInformado", t.num("I3_04UNIC"))
      .A("unicoImovelTransportado", t.num("I3_04UNICC"))
      .A("voluntariosCopa", Decimal());
  auto before = std::vector<Box>{
      {"bolsaEstudosQuadroAuxiliar", kDetailed, s.I3(1), "I1_29", 1},
      {"indenizacoesQuadroAuxiliar", kNoId, s.I3(3), "I1_30", 1},
      {"lucroRecebidoQuadroAuxiliar", kDetailed, s.I3(5), "I1_15", 1},
      {"parcIsentaAposentadoriaQuadroAuxiliar", kDetailed, s.I3(6), "I1_17", 1},
  };
  boxes(ex, s, before);
  Element pension = ex.child("pensaoQuadroAuxiliar");
  pension.L("tipoItens", "serpro.ppgd.irpf.ItemQuadroPensaoMolestiaGrave")
      .A("totais", s.I3(7) + s.pension13)
      .A("total13Salario", s.pension13)
      .A("totalIRRF13SalarioDependentes", s.pensionWithheld13Dependants)
      .A("totalIRRF13SalarioTitular", s.pensionWithheld13Titular)
      .A("totalIRRFDependentes", s.pensionWithheldDependants)
      .A("totalIRRFTitular", s.pensionWithheldTitular)
      .A("totalPrevidenciaOficialDependentes", s.pensionSocialDependants)
      .A("totalPrevidenciaOficialTitular", s.pensionSocialTitular)
      .A("totalRendimento", s.I3(7));
  if (s.I3(7) > Decimal()) ENCHEQUADRO(pension, s, "I1_18", 6);
  auto after = std::vector<Box>{
      {"poupancaQuadroAuxiliar", kDetailed, s.I3(8), "I1_37", 1},
      {"rendSocioQuadroAuxiliar", kDetailed, s.I3(9), "I1_16", 1},
      {"transferenciasQuadroAuxiliar", "serpro.ppgd.irpf.ItemQuadroTransferenciaPatrimonial",
       s.I3(10), "I1_23", 2},
      {"impostoRendasAnterioresCompensadoJudicialmenteQuadroAuxiliar", kNoId, s.I3(12), "I1_31", 1},
      {"rendAssalariadoMoedaEstrangeiraQuadroAuxiliar", kDetailed, s.I3(13), "I1_13", 1},
      {"incorporacaoReservaCapitalQuadroAuxiliar", kDetailed, s.I3(14), "I1_14", 1},
      {"medicosResidentesQuadroAuxiliar", kDetailed, s.I3(15), "I1_24", 1},
      {"voluntariosCopaQuadroAuxiliar", kDetailed, s.I3(16), "I1_25", 1},
      {"meacaoDissolucaoQuadroAuxiliar", "serpro.ppgd.irpf.ItemQuadroMeacaoDissolucao", s.I3(17),
       "I1_26", 4},
      {"ganhosLiquidosAcoesQuadroAuxiliar", kGains, s.I3(18), "I1_27", 4},
      {"ganhosCapitalOuroQuadroAuxiliar", kGains, s.I3(19), "I1_28", 4},
      {"outrosQuadroAuxiliar", kOther, s.I3(24), "I1_9", 5},
  };
  boxes(ex, s, after);

  Element excl = classe.child("rendTributacaoExclusiva");
  excl.A("decimoTerceiro", s.titular.thirteenth)
      .A("decimoTerceiroDependentes", s.dependants.thirteenth)
      .A("ganhosCapital", s.I4(2))
      .A("ganhosCapitalEmEspecie", s.I4(12))
      .A("ganhosCapitalEstrangeira", s.I4(11))
      .A("ganhosRendaVariavel", s.I4(3))
      .A("jurosCapitalProprio", s.I4(8))
      .A("outros", s.I4(10))
      .A("participacaoLucrosResultados", s.I4(9))
      .A("rendAplicacoes", s.I4(4))
      .A("rraDependentes", s.I4(7))
      .A("rraTitular", s.I4(5))
      .A("total", s.I13(45));
  boxes(excl, s,
        {{"rendAplicacoesQuadroAuxiliar", kDetailed, s.I4(4), "I1_38", 1},
         {"outrosQuadroAuxiliar", kOther, s.I4(10), "I1_34", 5},
         {"jurosCapitalProprioQuadroAuxiliar", kDetailed, s.I4(8), "I1_32", 1},
         {"participacaoLucrosResultadosQuadroAuxiliar", kDetailed, s.I4(9), "I1_33", 1}});
}

}  // namespace tx::exchange::detail
