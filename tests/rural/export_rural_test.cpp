// The atividadeRural section of the document sent to the official program.
#include <gtest/gtest.h>

#include "rural_fixture.h"
#include "tx/exchange/declaration.h"
#include "xml_check.h"

namespace tx::rural::test {
namespace {

using exchange::test::at;
using exchange::test::attr;

struct Built {
  exchange::Declaration decl;
  pugi::xml_document doc;
};

std::unique_ptr<Built> build(ReturnBuilder& b) {
  auto out = std::make_unique<Built>();
  tax::CalcResult calc = b.calc();
  exchange::DeclarationInput in;
  in.data = &b.data;
  in.calc = &calc;
  in.today = day(15, 4, 2022);
  in.countryName = [](const std::string& code) { return code == "249" ? std::string("Estados Unidos") : std::string(); };
  out->decl = exchange::GERAR(in);
  EXPECT_TRUE(exchange::test::plainAsciiBytes(out->decl.xml));
  EXPECT_TRUE(out->doc.load_string(out->decl.xml.c_str()));
  return out;
}

ReturnBuilder exported() {
  ReturnBuilder b = lcdprReturn();
  b.withRegister({{"ZEB_EXTER", std::string("S")}});
  Record& p = b.data.tables[16].front();
  p.set("I2R_02", D("12.5"));
  p.set("I2R_07", D("11"));
  p.set("CPF_NOME", std::string("JOAO PARCEIRO, 111.444.777-35, JUAN, 000.000.000-00,"));
  Record& a = b.data.tables[15].front();
  a.set("I7_1B", D("120"));
  a.set("I7_5B", D("40"));
  a.set("I5_09", D("300"));
  b.add(17, {{"ATV_BRASIL", std::string("S")}, {"ITEM", D("1")}, {"CODIGO", D("0")}, {"I8R_0", D("10")},
             {"I8R_1", std::string("TRATOR")}, {"I8R_2", D("50000")}, {"I8R_5", D("48000")}});
  b.add(17, {{"ATV_BRASIL", std::string("N")}, {"ITEM", D("2")}, {"CODIGO", D("3")}, {"I8R_0", D("20")},
             {"I8R_1", std::string("GALPÃO")}, {"I8R_3", std::string("249")}, {"I8R_5", D("1000")}});
  b.add(18, {{"ATV_BRASIL", std::string("S")}, {"ITEM", D("1")}, {"I9R_0", D("10")}, {"I9R_1", std::string("BANCO")},
             {"I9R_2", D("30000")}, {"I9R_3", D("20000")}, {"I9R_4", D("10000")}});
  b.add(15, {{"ATV_BRASIL", std::string("N")}, {"I4R_01", D("1000")}, {"I4R_02", D("800")}});
  b.add(16, {{"ATV_BRASIL", std::string("N")}, {"I2R_01", std::string("ESTANCIA")}, {"I2R_04", D("100")},
             {"CODPAIS", std::string("249")}, {"RECEXT", D("5000")}, {"DESEXT", D("4000")}, {"RESUS", D("800")}});
  return b;
}

TEST(RuralExport, ActivitiesWithTheirPropertiesPartnersResultsHerdDebtsAndAssets) {
  ReturnBuilder b = exported();
  auto r = build(b);
  ASSERT_TRUE(r->decl.ok()) << r->decl.error;
  const auto& d = r->doc;
  const std::string imovel = "atividadeRural/brasil/identificacaoImovel/item";
  EXPECT_EQ(attr(d, imovel, "area"), "12,5");
  EXPECT_EQ(attr(d, imovel, "cib"), "12345678");
  EXPECT_EQ(attr(d, imovel, "codigo"), "11");
  EXPECT_EQ(attr(d, imovel, "nome"), "SITIO BOA VISTA");
  EXPECT_EQ(attr(d, imovel, "participacao"), "50,00");
  pugi::xml_node partners = at(d, imovel + "/participantesImovelAR");
  std::vector<std::string> seen;
  for (pugi::xml_node p : partners.children("item"))
    seen.push_back(std::string(p.attribute("estrangeiro").value()) + "|" + p.attribute("ni").value() + "|" +
                   p.attribute("nome").value());
  EXPECT_EQ(seen, (std::vector<std::string>{" |111.444.777-35|JOAO PARCEIRO", "1||JUAN"}));

  EXPECT_EQ(attr(d, "atividadeRural/brasil/receitasDespesas", "totalReceita"), "200,00");
  EXPECT_EQ(attr(d, "atividadeRural/brasil/receitasDespesas/marco", "despesaCusteioInvestimento"), "250,00");
  EXPECT_EQ(attr(d, "atividadeRural/brasil/apuracaoResultado", "opcaoFormaApuracao"), "2");
  EXPECT_EQ(attr(d, "atividadeRural/brasil/apuracaoResultado", "resultadoI"), "-50,00");
  EXPECT_EQ(attr(d, "atividadeRural/brasil/apuracaoResultado", "receitaRecebidaContaVenda"), "300,00");
  EXPECT_EQ(attr(d, "atividadeRural/brasil/movimentacaoRebanho/bovinos", "estoqueFinal"), "80,00");
  EXPECT_EQ(attr(d, "atividadeRural/brasil/dividas", "totalAtual"), "20.000,00");
  EXPECT_EQ(attr(d, "atividadeRural/brasil/dividas/item", "discriminacao"), "BANCO");

  EXPECT_EQ(attr(d, "atividadeRural/exterior/receitasDespesas", "totais"), "5.000,00");
  EXPECT_EQ(attr(d, "atividadeRural/exterior/receitasDespesas/item", "descricaoPais"), "Estados Unidos");
  EXPECT_EQ(attr(d, "atividadeRural/exterior/receitasDespesas/item", "resultadoIMoedaOriginal"), "1.000,00");
  EXPECT_EQ(attr(d, "atividadeRural/exterior/apuracaoResultado", "resultadoI_EmDolar"), "800,00");

  std::vector<std::string> assets;
  for (pugi::xml_node a : at(d, "atividadeRural/bens").children("item"))
    assets.push_back(std::string(a.attribute("codigo").value()) + "|" + a.attribute("nomePais").value() + "|" +
                     a.attribute("discriminacao").value());
  EXPECT_EQ(assets, (std::vector<std::string>{"99|105 - Brasil|TRATOR", "03|249 - Estados Unidos|GALPAO"}));
  EXPECT_EQ(attr(d, "atividadeRural/bens", "ultimoIndiceGerado"), "2");
}

TEST(RuralExport, PartnersThatDoNotPairStopTheExport) {
  ReturnBuilder b = exported();
  b.data.tables[16].front().set("CPF_NOME", std::string("JOAO PARCEIRO, 111.444.777-35, JUAN,"));
  tax::CalcResult calc = b.calc();
  exchange::DeclarationInput in;
  in.data = &b.data;
  in.calc = &calc;
  const exchange::Declaration decl = exchange::GERAR(in);
  EXPECT_FALSE(decl.ok());
  ASSERT_FALSE(decl.messages.empty());
  EXPECT_EQ(decl.messages.back().back(), "At. Rural Transferência interrompida. Confira o preenchimento!");
}

TEST(RuralExport, WithoutRuralActivityBothActivitiesAreEmpty) {
  ReturnBuilder b = exported();
  b.withRegister({{"TEMRURAL", std::string("N")}});
  auto r = build(b);
  EXPECT_EQ(attr(r->doc, "atividadeRural/brasil/identificacaoImovel", "ultimoIndiceGerado"), "");
  EXPECT_EQ(attr(r->doc, "atividadeRural/brasil/receitasDespesas", "totalReceita"), "0,00");
  EXPECT_EQ(attr(r->doc, "atividadeRural/exterior/receitasDespesas", "totais"), "0,00");
  EXPECT_FALSE(at(r->doc, "atividadeRural/bens/item"));
  EXPECT_EQ(attr(r->doc, "atividadeRural/bens", "ultimoIndiceGerado"), "0");
}

}  // namespace
}  // namespace tx::rural::test
