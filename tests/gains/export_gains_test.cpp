// The capital-gains section of the export takes its values from the gain computation: the
// reinvestment reduction, the single-property exemption and the deferred tax of each group are
// those of the summary.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "gains_fixture.h"
#include "tx/exchange/declaration.h"
#include "xml_check.h"

namespace tx::gains::test {
namespace {

struct Built {
  exchange::Declaration decl;
  pugi::xml_document doc;
};

std::unique_ptr<Built> build(ReturnBuilder& b) {
  auto out = std::make_unique<Built>();
  tax::CalcResult calc = b.calc();
  exchange::DeclarationInput in;
  in.data = &calc.data;
  in.calc = &calc;
  in.today = day(15, 4, 2022);
  in.secondsOfDay = 10 * 3600;
  out->decl = exchange::GERAR(in);
  EXPECT_TRUE(out->decl.ok()) << out->decl.error;
  EXPECT_TRUE(out->doc.load_string(out->decl.xml.c_str()));
  return out;
}

pugi::xml_node gcap(const Built& b) { return b.doc.document_element().child("gcap"); }

TEST(GainsExport, ReinvestmentCutAsInTheComputation) {
  ReturnBuilder b;
  alienation(b, 1, 1, day(20, 8, 2021), "500000.00",
             {{"DATA_ADQ", day(10, 3, 2010)}, {"CUS_ATUAL", D("200000.00")}, {"VAL_CORR", D("10000.00")},
              {"USA_ART31", S("S")}, {"PERART31", D("50")}, {"VAL_PARTE", D("250000.00")}});
  auto r = build(b);
  pugi::xml_node item = gcap(*r).child("bensImoveis").child("item");
  ASSERT_TRUE(item);
  pugi::xml_node ap = item.child("apuracao");
  EXPECT_STREQ(ap.attribute("valorReducaoAplicacaoOutroImovel").value(), "89.530,29");
  EXPECT_STREQ(ap.attribute("ganhoCapital5").value(), "89.530,30");
  EXPECT_STREQ(item.child("calculoImposto").attribute("ganhoCapitalTotal").value(), "89.530,30");
  EXPECT_STREQ(ap.attribute("percentualReducaoLei11196FR2").value(), "38,254971");
  EXPECT_EQ(r->decl.NROGAN, 1);
}

TEST(GainsExport, SinglePropertyByTheSameTestAsTheComputation) {
  ReturnBuilder b;
  // 35,000.01 does not reach the small value and is within the single-property limit.
  alienation(b, 1, 1, day(15, 6, 2021), "35000.01",
             {{"DATA_ADQ", day(10, 3, 2019)}, {"CUS_ATUAL", D("20000.00")}, {"UNIC_IMOV", S("S")}, {"USU_440", S("N")}});
  auto r = build(b);
  pugi::xml_node ap = gcap(*r).child("bensImoveis").child("item").child("apuracao");
  EXPECT_STREQ(ap.attribute("percentualReducaoUnicoImovel").value(), "100,000000");
  EXPECT_STREQ(ap.attribute("ganhoCapital5").value(), "");  // zero
  EXPECT_TRUE(b.calc().data.records(7).front().num("GAN_TRIV").isZero());
}

TEST(GainsExport, DeferredTaxOfTheBrazilGroup) {
  ReturnBuilder b;
  alienation(b, 1, 1, day(10, 3, 2021), "400000.00",
             {{"DATA_ADQ", day(10, 3, 2019)}, {"CUS_ATUAL", D("300000.00")}, {"VEN_PRAZO", S("S")},
              {"REC_MES03", D("100000.00")}, {"DIA_REC03", D("10")}});
  auto r = build(b);
  pugi::xml_node c = gcap(*r).child("consolidacaoGeralBrasil");
  EXPECT_STREQ(c.attribute("impostoTotal").value(), "13.745,38");
  EXPECT_STREQ(c.attribute("impostoDevidoAnoAtual").value(), "3.436,34");
  EXPECT_STREQ(c.attribute("impostoDiferidoAnosPosteriores").value(), "10.309,04");
  EXPECT_STREQ(gcap(*r).child("consolidacaoGeralExterior").attribute("impostoDiferidoAnosPosteriores").value(), "0,00");
  EXPECT_EQ(std::distance(gcap(*r).child("bensImoveis").child("item").child("colecaoParcelaAlienacao").children("item").begin(),
                          gcap(*r).child("bensImoveis").child("item").child("colecaoParcelaAlienacao").children("item").end()),
            1);
}

TEST(GainsExport, UnpairedPurchasersStopTheExport) {
  ReturnBuilder b;
  alienation(b, 1, 1, day(15, 6, 2021), "100000.00",
             {{"CUS_ATUAL", D("50000.00")}, {"MAISDE1", S("S")}, {"CPFNOME", S("JOAO, ANA, 11144477735")}});
  tax::CalcResult calc = b.calc();
  exchange::DeclarationInput in;
  in.data = &calc.data;
  in.calc = &calc;
  in.today = day(15, 4, 2022);
  exchange::Declaration d = exchange::GERAR(in);
  EXPECT_FALSE(d.ok());
}


// A return with one alienation of each other kind: a movable in Brazil, shares, currency in cash
// and a movable abroad paid with national funds.
ReturnBuilder otherKinds() {
  ReturnBuilder b;
  alienation(b, 2, 2, day(10, 5, 2021), "50000.00",
             {{"DATA_ADQ", day(1, 2, 2015)}, {"CUS_ATUAL", D("30000.00")}, {"VAL_CORR", D("1000.00")},
              {"SUJREG", S("S")}, {"CODNATUR", D("1")}, {"ESPC_BEM", S("Automóvel")}, {"MAISDE1", S("N")},
              {"CPFADQ", S("11144477735")}, {"NOME_ADQ", S("JOSÉ")}});
  alienation(b, 3, 3, day(15, 7, 2021), "3000.00",
             {{"TIPOPART", D("1")}, {"NATUOPER", S("Acoes")}, {"COD_OPER", D("1")}, {"ESPC_BEM", S("ACME SA")},
              {"CGC_SOCIE", S("11222333000181")}, {"EST_SOCIE", S("SP")}, {"LEI_11083", D("0.15")},
              {"MAISDE1", S("N")}, {"CPFADQ", S("11144477735")}, {"NOME_ADQ", S("JOSE")}});
  operation(b, 3, 2, "100", "1000.00", day(1, 2, 2021)).set("TIPO_ACAO", D("1"));
  operation(b, 3, 2, "100", "1200.00", day(1, 3, 2021));
  operation(b, 3, 2, "100", "1400.00", day(1, 4, 2021));
  operation(b, 3, 3, "150", "0", day(15, 7, 2021));
  alienation(b, 5, 4, day(20, 9, 2021), "9750.00",
             {{"ESPC_BEM", S("Euro (Uniao Europeia)")}, {"CPFADQ", S("11144477735")}, {"NOME_ADQ", S("CASA DE CAMBIO")}});
  operation(b, 4, 1, "1000", "5000.00", day(31, 12, 2020));
  operation(b, 4, 2, "1000", "6000.00", day(10, 3, 2021));
  operation(b, 4, 3, "1500", "0", day(20, 9, 2021));
  alienation(b, 2, 5, day(5, 11, 2021), "66000.00",
             {{"BEMBRASIL", S("N")}, {"DATA_ADQ", day(5, 1, 2019)}, {"VALALIUS", D("12000.00")},
              {"DOLARAQU", D("5.0000")}, {"DOLARVEN", D("5.5000")}, {"AQUI_BR", D("10000.00")}, {"AQUI_US", D("0")},
              {"CODNATUR", D("1")}, {"ESPC_BEM", S("Barco")}, {"MAISDE1", S("N")}, {"CPFADQ", S("11144477735")},
              {"NOME_ADQ", S("JOHN")}});
  return b;
}

const char* at(pugi::xml_node n, const char* attribute) { return n.attribute(attribute).value(); }

TEST(GainsExport, MovableSharesAndCurrencyItems) {
  ReturnBuilder b = otherKinds();
  auto r = build(b);
  pugi::xml_node g = gcap(*r);
  EXPECT_TRUE(exchange::test::wellFormed(r->decl.xml));
  EXPECT_TRUE(exchange::test::plainAsciiBytes(r->decl.xml));
  EXPECT_EQ(r->decl.NROGAN, 4);
  EXPECT_FALSE(g.child("ids").child("item").empty());

  // The movable in Brazil, sold at once.
  pugi::xml_node mv = g.child("bensMoveis").child("item");
  ASSERT_TRUE(mv);
  EXPECT_STREQ(at(mv, "codigoOperacao"), "0002");
  EXPECT_STREQ(at(mv, "natureza"), "1");
  EXPECT_STREQ(at(mv, "valorAlienacao"), "50.000,00");
  EXPECT_STREQ(at(mv, "valorCorretagemReal"), "1.000,00");
  EXPECT_STREQ(at(mv, "paisResidencia"), "105");
  EXPECT_STREQ(at(mv.child("bemMovel"), "sujeitoRegistroPublico"), "1");
  EXPECT_STREQ(at(mv.child("bemMovel"), "especificacao"), "Automovel");
  EXPECT_STREQ(at(mv.child("bemMovel").child("aquisicao"), "custoAquisicao"), "30.000,00");
  EXPECT_STREQ(at(mv.child("bemMovel").child("adquirentes").child("item"), "nome"), "JOSE");
  pugi::xml_node ap = mv.child("apuracao");
  EXPECT_STREQ(at(ap, "ganhoCapital1"), "19.000,00");
  EXPECT_STREQ(at(ap, "valorLiquidoAlienacao"), "49.000,00");
  EXPECT_STREQ(at(ap, "cotacaoDolarOrigemME"), "0,0000");
  EXPECT_STREQ(at(ap, "valorAlienacaoDolar"), "");
  EXPECT_STREQ(at(mv.child("apuracaoFinal"), "valorAlienacao"), "");
  pugi::xml_node col = mv.child("colecaoParcelaAlienacao");
  EXPECT_STREQ(at(col, "valorRecebidoTotal"), "0,00");
  EXPECT_STREQ(at(col, "percentualReducaoLei7713OrigemME"), "0,000000");
  EXPECT_TRUE(col.child("item").empty());
  EXPECT_STREQ(at(mv.child("calculoImposto"), "impostoDevido"), "2.850,00");
  EXPECT_STREQ(at(mv.child("calculoImposto"), "aliquotaMedia"), "15,000000");
  EXPECT_STREQ(at(mv.child("consolidacao"), "impostoTotal"), "2.850,00");

  // The movable abroad: the whole cost paid with national funds.
  pugi::xml_node ab = mv.next_sibling("item");
  ASSERT_TRUE(ab);
  EXPECT_STREQ(at(ab, "codigoOperacao"), "0005");
  EXPECT_STREQ(at(ab, "valorAlienacao"), "");
  EXPECT_STREQ(at(ab, "valorAlienacaoDolar"), "12.000,00");
  EXPECT_STREQ(at(ab, "valorAlienacaoReal"), "66.000,00");
  EXPECT_STREQ(at(ab, "cotacaoDolarDataAlienacao"), "5,500000");
  pugi::xml_node aq = ab.child("bemMovel").child("aquisicao");
  EXPECT_STREQ(at(aq, "origemRendimentos"), "1");
  EXPECT_STREQ(at(aq, "custoAquisicaoOrigemNacionalReal"), "50.000,00");
  EXPECT_STREQ(at(aq, "percentualCustoAquisicaoOrigemNacional"), "100,00");
  EXPECT_STREQ(at(aq, "custoAquisicaoTotalDolar"), "10.000,00");
  pugi::xml_node aa = ab.child("apuracao");
  EXPECT_STREQ(at(aa, "ganhoCapital1OrigemNacionalReal"), "16.000,00");
  EXPECT_STREQ(at(aa, "ganhoCapital1OrigemMEReal"), "");
  EXPECT_STREQ(at(aa, "ganhoCapitalTotalExterior"), "16.000,00");
  EXPECT_STREQ(at(aa, "valorLiquidoAlienacaoOrigemNacionalReal"), "66.000,00");
  EXPECT_STREQ(at(ab.child("apuracaoFinal"), "valorAlienacaoOrigemMEDolar"), "12.000,00");
  EXPECT_STREQ(at(ab.child("calculoImposto"), "impostoDevido"), "2.400,00");
  EXPECT_STREQ(at(ab.child("ajuste"), "ganhoCapitalTotal"), "16.000,00");

  // The shares: three purchases of 100 at 10, 12 and 14, 150 sold at the average of 12.
  pugi::xml_node sh = g.child("pSocietarias").child("item");
  ASSERT_TRUE(sh);
  EXPECT_STREQ(at(sh, "natureza"), "14");
  pugi::xml_node ps = sh.child("participacaoSocietaria");
  EXPECT_STREQ(at(ps, "especie"), "A");
  EXPECT_STREQ(at(ps, "cnpj"), "11.222.333/0001-81");
  EXPECT_STREQ(at(ps, "nome"), "ACME SA");
  EXPECT_STREQ(at(sh.child("apuracao"), "custoAquisicao"), "1.800,00");
  EXPECT_STREQ(at(sh.child("apuracao"), "ganhoCapital1"), "1.200,00");
  pugi::xml_node acq = sh.child("colecaoParcelaAquisicaoParticipacaoSocietaria");
  EXPECT_STREQ(at(acq, "quantidadeQuotasTotal"), "300");
  EXPECT_STREQ(at(acq.child("item"), "quantidadeQuotas"), "150");
  EXPECT_STREQ(at(acq.child("item"), "especieAquisicao"), "1");
  EXPECT_FALSE(acq.child("item").child("participacaoSocietariaAlienada").child("operacoesParticipacaoSocietaria").empty());
  EXPECT_STREQ(at(sh.child("adquirentes").child("item"), "cpfCnpj"), "11144477735");
  pugi::xml_node ct = sh.child("calculoImposto");
  EXPECT_STREQ(at(ct, "impostoDevido"), "180,00");
  EXPECT_STREQ(at(ct, "iRRFLei110332004"), "0,15");
  EXPECT_STREQ(at(ct, "impostoDevido2"), "179,85");
  EXPECT_STREQ(at(sh.child("consolidacao"), "impostoDevidoAnoAtual"), "179,85");
  EXPECT_STREQ(at(sh.child("consolidacao"), "valorIRF"), "0,15");

  // The currency: an initial stock of 1,000 for 5,000.00, 1,000 bought for 6,000.00, 1,500 sold.
  pugi::xml_node cu = g.child("especie").child("item");
  ASSERT_TRUE(cu);
  EXPECT_STREQ(at(cu, "moeda"), "EURO");
  EXPECT_STREQ(at(cu, "custoMedioInicial"), "5,000000");
  EXPECT_STREQ(at(cu, "estoqueInicial"), "1.000,00");
  EXPECT_STREQ(at(cu, "saldoInicial"), "5.000,00");
  pugi::xml_node ops = cu.child("operacoesEspecie");
  EXPECT_STREQ(at(ops, "totalGanhoCapital"), "1.500,00");
  EXPECT_STREQ(at(ops, "totalQtdAdquirida"), "1.000,00");
  EXPECT_STREQ(at(ops, "totalQtdAlienada"), "1.500,00");
  pugi::xml_node buy = ops.child("item"), sell = buy.next_sibling("item");
  ASSERT_TRUE(sell);
  EXPECT_STREQ(at(buy, "tipo"), "1");
  EXPECT_STREQ(at(buy, "saldo"), "6.000,00");
  EXPECT_STREQ(at(buy, "custoMedio"), "5,500000");
  EXPECT_STREQ(at(buy, "estoque"), "2.000,00");
  EXPECT_STREQ(at(sell, "tipo"), "2");
  EXPECT_STREQ(at(sell, "valor"), "9.750,00");
  EXPECT_STREQ(at(sell, "custoAlienacao"), "8.250,00");
  EXPECT_STREQ(at(sell, "ganhoCapital"), "1.500,00");
  EXPECT_STREQ(at(sell, "estoque"), "500,00");
  EXPECT_STREQ(at(sell, "nomeAdquirente"), "CASA DE CAMBIO");
  EXPECT_TRUE(sell.next_sibling("item").empty());

  // The consolidations by group.
  EXPECT_STREQ(at(g.child("consolidacaoGeralBrasil"), "impostoTotal"), "3.030,00");
  EXPECT_STREQ(at(g.child("consolidacaoGeralExterior"), "impostoTotal"), "2.400,00");
  pugi::xml_node ge = g.child("consolidacaoGeralEspecie");
  EXPECT_STREQ(at(ge, "ganhoCapitalTotal"), "1.500,00");
  EXPECT_STREQ(at(ge, "impostoDevido"), "225,00");
  EXPECT_STREQ(at(ge.child("item"), "aliquotaMedia"), "0,150000");
}

// A movable or shares dated after the base year stop the export; currency is only left out.
TEST(GainsExport, ItemsDatedAfterTheBaseYear) {
  struct Case {
    int kind;
    bool exported;
    const char* said;
  } cases[] = {{2, false, "GCAP de bem móvel com data posterior ao ano Base"},
               {3, false, "GCAP Participação societária com data posterior ao ano Base"},
               {5, true, "GCAP em Especie com data posterior ao ano Base"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ReturnBuilder b;
    alienation(b, 2, 1, day(10, 5, 2021), "50000.00", {{"CUS_ATUAL", D("30000.00")}, {"NOME_ADQ", S("ANA")}});
    alienation(b, c.kind, 2, day(10, 1, 2022), "9000.00", {{"CUS_ATUAL", D("8000.00")}, {"NOME_ADQ", S("ANA")}});
    tax::CalcResult calc = b.calc();
    exchange::DeclarationInput in;
    in.data = &calc.data;
    in.calc = &calc;
    in.today = day(15, 4, 2022);
    exchange::Declaration d = exchange::GERAR(in);
    EXPECT_EQ(d.ok(), c.exported);
    bool told = false;
    for (const auto& m : d.messages) told = told || (!m.empty() && m.front() == c.said);
    EXPECT_TRUE(told);
    if (c.exported) {
      pugi::xml_document doc;
      ASSERT_TRUE(doc.load_string(d.xml.c_str()));
      pugi::xml_node g = doc.document_element().child("gcap");
      EXPECT_TRUE(g.child("especie").child("item").empty());
      EXPECT_FALSE(g.child("bensMoveis").child("item").empty());
      EXPECT_EQ(d.NROGAN, 1);
    }
  }
}

TEST(GainsExport, MovableWithUnpairedPurchasersStopsTheExport) {
  ReturnBuilder b;
  alienation(b, 2, 1, day(10, 5, 2021), "50000.00",
             {{"CUS_ATUAL", D("30000.00")}, {"MAISDE1", S("S")}, {"CPFNOME", S("ANA, JOSE, 11144477735")}});
  tax::CalcResult calc = b.calc();
  exchange::DeclarationInput in;
  in.data = &calc.data;
  in.calc = &calc;
  in.today = day(15, 4, 2022);
  exchange::Declaration d = exchange::GERAR(in);
  EXPECT_FALSE(d.ok());
  ASSERT_FALSE(d.messages.empty());
  EXPECT_EQ(d.messages.back().at(2), "Gcap nro  1 - Bem Movel ");
}

// A movable sold in instalments writes one item per month received.
TEST(GainsExport, MovableInInstalmentsWritesTheMonths) {
  ReturnBuilder b;
  alienation(b, 2, 1, day(10, 3, 2021), "100000.00",
             {{"CUS_ATUAL", D("60000.00")}, {"VEN_PRAZO", S("S")}, {"NOME_ADQ", S("ANA")},
              {"REC_MES03", D("40000.00")}, {"DIA_REC03", D("10")}, {"REC_MES08", D("60000.00")}});
  auto r = build(b);
  pugi::xml_node col = gcap(*r).child("bensMoveis").child("item").child("colecaoParcelaAlienacao");
  EXPECT_STREQ(at(col, "valorRecebidoTotal"), "100.000,00");
  pugi::xml_node march = col.child("item"), august = march.next_sibling("item");
  ASSERT_TRUE(august);
  EXPECT_STREQ(at(march, "dataRecebimento"), "10/03/2021");
  EXPECT_STREQ(at(march, "valorRecebido"), "40.000,00");
  EXPECT_STREQ(at(march, "ganhoCapital1Proporcional"), "16.000,00");
  EXPECT_STREQ(at(march, "custoAquisicaoProporcional"), "24.000,00");
  EXPECT_STREQ(at(march, "impostoDevido"), "2.400,00");
  EXPECT_STREQ(at(august, "dataRecebimento"), "01/08/2021");
  EXPECT_STREQ(at(august, "ultimaParcela"), "0");
  bool told = false;
  for (const auto& m : r->decl.messages) told = told || (m.size() == 2 && m[1] == "Mes sem dia marcado assumido dia 01");
  EXPECT_TRUE(told);
}

}  // namespace
}  // namespace tx::gains::test
