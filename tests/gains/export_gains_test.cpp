// The capital-gains section of the export takes its values from the gain computation: the
// reinvestment reduction, the single-property exemption and the deferred tax of each group are
// those of the summary.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "gains_fixture.h"
#include "tx/exchange/declaration.h"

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

}  // namespace
}  // namespace tx::gains::test
