// The document of a return built in memory: form, sections, recodings and the debit rules.
#include "tx/exchange/declaration.h"

#include <gtest/gtest.h>

#include "return_builder.h"
#include "xml_check.h"

namespace tx::exchange::test {
namespace {

using tax::test::D;
using tax::test::day;
using tax::test::ReturnBuilder;

struct Built {
  Declaration decl;
  pugi::xml_document doc;
};

// GERAR on the builder's return, computed on `today`; the document must be well-formed ASCII.
std::unique_ptr<Built> build(ReturnBuilder& b, Date today = day(15, 4, 2022),
                             std::function<std::string(const std::vector<std::string>&)> ask = {}) {
  auto out = std::make_unique<Built>();
  tax::CalcResult calc = b.calc(today);
  DeclarationInput in;
  in.data = &calc.data;
  in.calc = &calc;
  in.today = today;
  in.secondsOfDay = 10 * 3600;
  in.municipality = [](const std::string& name, const std::string& uf) {
    return name == "SAO PAULO" && uf == "SP" ? std::string("7107") : std::string();
  };
  in.countryName = [](const std::string& code) {
    return code == "249" ? std::string("Estados Unidos") : std::string();
  };
  in.askDebit = ask;
  out->decl = GERAR(in);
  EXPECT_TRUE(out->decl.ok()) << out->decl.error;
  EXPECT_TRUE(wellFormed(out->decl.xml));
  EXPECT_TRUE(plainAsciiBytes(out->decl.xml));
  EXPECT_TRUE(out->doc.load_string(out->decl.xml.c_str()));
  return out;
}

bool hasMessage(const Declaration& d, const std::string& line) {
  for (const auto& m : d.messages)
    for (const auto& l : m)
      if (l == line) return true;
  return false;
}

TEST(Declaration, SectionsFollowTheDocumentOrder) {
  ReturnBuilder b;
  b.company("50000.00", "1000.00");
  auto r = build(b);
  std::vector<std::string> names;
  for (pugi::xml_node n : r->doc.document_element().children()) names.push_back(n.name());
  const std::vector<std::string> expected = {"contribuinte",
                                             "dependentes",
                                             "alimentandos",
                                             "rendPJ",
                                             "rendPJComExigibilidade",
                                             "rendPFTitular",
                                             "rendPFDependente",
                                             "rendAcm",
                                             "rendIsentos",
                                             "rendTributacaoExclusiva",
                                             "impostoPago",
                                             "herdeiros",
                                             "pagamentos",
                                             "doacoes",
                                             "bens",
                                             "dividas",
                                             "espolio",
                                             "resumo",
                                             "colecaoEstatutoCriancaAdolescente",
                                             "colecaoEstatutoIdoso",
                                             "comparativo",
                                             "doacoesEleitorais",
                                             "saida",
                                             "rendaVariavel",
                                             "rendaVariavelDependente",
                                             "fundosInvestimentos",
                                             "fundosInvestimentosDependente",
                                             "atividadeRural",
                                             "gcap",
                                             "copiaIdentificador"};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(attr(r->doc, "copiaIdentificador", "cpf"), "123.456.789-09");
  EXPECT_EQ(attr(r->doc, "copiaIdentificador", "dataUltimoAcesso"), "15/04/2022 10:00:00");
  EXPECT_EQ(attr(r->doc, "resumo/identificadorDeclaracao", "exercicio"), "2022");
  // Without gains and rural activity: the fixed empty sections.
  EXPECT_EQ(attr(r->doc, "atividadeRural/bens", "ultimoIndiceGerado"), "0");
  EXPECT_EQ(attr(r->doc, "gcap/consolidacaoGeralEspecie", "ganhoCapitalTotal"), "0,00");
  EXPECT_EQ(attr(r->doc, "pagamentos", "ultimoIndiceGerado"), "0");
  EXPECT_EQ(attr(r->doc, "rendPFTitular", "totalAlugueis"), "");  // a zero amount is empty
}

TEST(Declaration, IncomeAndSummaryCarryTheComputedLines) {
  ReturnBuilder b;
  b.company("100000.00", "10000.00", "8000.00", "7500.00");
  auto r = build(b);
  EXPECT_EQ(attr(r->doc, "rendPJ", "totalRendRecebPessoaJuridica"), "100.000,00");
  EXPECT_EQ(attr(r->doc, "rendPJ/colecaoRendPJTitular", "niMaiorFontePagadora"), "11222333000181");
  EXPECT_EQ(attr(r->doc, "rendPJ/colecaoRendPJTitular/item", "nomeFontePagadora"), "EMPRESA");
  EXPECT_EQ(attr(r->doc, "rendPJ/colecaoRendPJTitular/item", "decimoTerceiro"), "7.500,00");
  EXPECT_EQ(attr(r->doc, "resumo/calculoImposto", "descontoSimplificado"), "16.754,34");
  EXPECT_EQ(attr(r->doc, "resumo/calculoImposto", "baseCalculo"), "83.245,66");
  EXPECT_EQ(attr(r->doc, "resumo/calculoImposto", "imposto"), "12.460,23");
  EXPECT_EQ(attr(r->doc, "resumo/calculoImposto/parcelamento", "numQuotas"), "8");
  EXPECT_EQ(attr(r->doc, "resumo/calculoImposto/parcelamento", "valorQuota"), "307,52");
  EXPECT_EQ(attr(r->doc, "resumo/identificadorDeclaracao", "resultadoDeclaracao"), "IAP");
  EXPECT_EQ(attr(r->doc, "resumo/identificadorDeclaracao", "tipoDeclaracao"), "1");
  EXPECT_EQ(attr(r->doc, "comparativo", "baseCalcSimplificada"), "83.245,66");
  EXPECT_EQ(attr(r->doc, "rendTributacaoExclusiva", "decimoTerceiro"), "7.500,00");
}

TEST(Declaration, DependantItem) {
  ReturnBuilder b;
  b.company("60000.00");
  Record& d = b.dependant(1, 21, "11144477735", day(3, 2, 2010));
  ReturnBuilder::set(d, {{"NOMEDEPEN", std::string("MARIA JOSÉ D'ÁVILA")},
                         {"TEL_DEPEN", std::string("11987654321")},
                         {"MORAJUNT", std::string("S")},
                         {"EMAIL_DEPE", std::string("maria@example.com")}});
  b.dependant(2, 98, "22255588846");  // an alimony recipient, not a dependant item
  auto r = build(b);
  pugi::xml_node item = at(r->doc, "dependentes/item");
  ASSERT_TRUE(item);
  EXPECT_FALSE(item.next_sibling("item"));
  std::vector<std::pair<std::string, std::string>> attrs;
  for (pugi::xml_attribute a : item.attributes()) attrs.emplace_back(a.name(), a.value());
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"codigo", "21"},
      {"cpfDependente", "111.444.777-35"},
      {"dataNascimento", "03/02/2010"},
      {"ddd", "11"},
      {"dummy", ""},
      {"email", "maria@example.com"},
      {"indMoraComTitular", "1"},
      {"indSaidaPaisMesmaData", ""},
      {"telefone", "987654321"},
      {"nome", "MARIA JOSE D AVILA"}};
  EXPECT_EQ(attrs, expected);
  EXPECT_EQ(attr(r->doc, "alimentandos/item", "residente"), "1");
  EXPECT_EQ(attr(r->doc, "alimentandos/item", "cpfResponsavel"), "123.456.789-09");
}

TEST(Declaration, PaymentRecodings) {
  ReturnBuilder b;
  b.withRegister({{"USAPADRAO", std::string("N")}});
  b.company("90000.00");
  b.payment(93, "500.00");   // written as 62
  b.payment(97, "300.00");   // written as 99
  b.payment(89, "200.00");   // a donation written as 99
  b.payment(98, "150.00");   // electoral donation only
  b.payment(10, "1000.00");  // medical, kept as 10
  auto r = build(b);
  std::vector<std::string> paid;
  for (pugi::xml_node i : at(r->doc, "pagamentos").children("item"))
    paid.push_back(i.attribute("codigo").value());
  EXPECT_EQ(paid, (std::vector<std::string>{"62", "99", "10"}));
  std::vector<std::string> gifts;
  for (pugi::xml_node i : at(r->doc, "doacoes").children("item"))
    gifts.push_back(i.attribute("codigo").value());
  EXPECT_EQ(gifts, (std::vector<std::string>{"99"}));
  EXPECT_EQ(attr(r->doc, "doacoesEleitorais/item", "valor"), "150,00");
  EXPECT_EQ(attr(r->doc, "doacoesEleitorais", "totalDoacoes"), "150,00");
  EXPECT_EQ(attr(r->doc, "resumo/outrasInformacoes", "totalDoacoesCampanhasEleitorais"), "150,00");
  EXPECT_EQ(attr(r->doc, "pagamentos", "totalDespesasMedicas"), "1.000,00");
  EXPECT_EQ(attr(r->doc, "pagamentos/item", "indice"), "1");
}

TEST(Declaration, PaymentsWithoutNameOrValueAreReportedAndLeftOut) {
  ReturnBuilder b;
  b.company("90000.00");
  Record& p = b.payment(10, "100.00");
  ReturnBuilder::set(p, {{"I6_1", std::string("")}});
  b.payment(11, "0");
  auto r = build(b);
  EXPECT_FALSE(at(r->doc, "pagamentos/item"));
  EXPECT_TRUE(
      hasMessage(r->decl, "ATENÇÃO! Falta nome do beneficiado nos Pagamentos Efetuados! Item 01"));
  EXPECT_TRUE(hasMessage(r->decl, "ATENÇÃO! Falta valor nos Pagamentos Efetuados!Item 02"));
}

TEST(Declaration, NamesAreTransliteratedAndEveryValueIsAscii) {
  ReturnBuilder b;
  b.withRegister({{"NOMECONTR", std::string("JOÃO & CIA \"NETO\"")},
                  {"MUNICIPIO", std::string("SÃO PAULO")},
                  {"UF", std::string("SP")},
                  {"TITULO", std::string("ÇÃ<&>\"")},
                  {"CEP", std::string("01310100")}});
  b.company("40000.00");
  auto r = build(b);
  EXPECT_EQ(attr(r->doc, "copiaIdentificador", "nome"), "JOAO e CIA  NETO");
  EXPECT_EQ(attr(r->doc, "contribuinte", "cidade"), "SAO PAULO");
  EXPECT_EQ(attr(r->doc, "contribuinte", "municipio"), "");  // the lookup is by the stored name
  EXPECT_EQ(attr(r->doc, "contribuinte", "cep"), "01310-100");
  // A value written as stored still leaves plain ASCII, its markup characters escaped.
  EXPECT_EQ(attr(r->doc, "contribuinte", "tituloEleitor"), "CA<&>\"");
  EXPECT_NE(r->decl.xml.find("tituloEleitor=\"CA&lt;&amp;>&quot;\""), std::string::npos);
}

TEST(Declaration, AreaCodes) {
  struct Case {
    const char* stored;
    const char* written;
    bool cleared;
  };
  for (const Case& c : {Case{"05", "", true}, Case{"", "", false}, Case{"11", "11", false},
                        Case{"9A", "", true}, Case{"99", "99", false}}) {
    ReturnBuilder b;
    b.withRegister({{"DDDTEL", std::string(c.stored)}});
    auto r = build(b);
    EXPECT_EQ(attr(r->doc, "contribuinte", "ddd"), c.written) << c.stored;
    EXPECT_EQ(r->decl.changes.clearAreaCode, c.cleared) << c.stored;
    EXPECT_EQ(hasMessage(r->decl, "Confira o número do DDD"), c.cleared) << c.stored;
  }
  // Abroad: the stored code is the international code, and there is no mobile area code.
  ReturnBuilder b;
  b.withRegister({{"DDDTEL", std::string("01")},
                  {"EXTERIOR", std::string("S")},
                  {"CODPAIS", std::string("249")}});
  auto r = build(b);
  EXPECT_EQ(attr(r->doc, "contribuinte", "ddi"), "01");
  EXPECT_EQ(attr(r->doc, "contribuinte", "ddd"), "");
  EXPECT_FALSE(at(r->doc, "contribuinte").attribute("dddCelular"));
  EXPECT_EQ(attr(r->doc, "contribuinte", "pais"), "249");
  EXPECT_FALSE(r->decl.changes.clearAreaCode);
}

// Automatic debit of the quotas around the last day, 10/05/2022.
TEST(Declaration, DebitRulesAroundTheLastDay) {
  struct Case {
    const char* income;  // 2 quotas or 1 quota
    Date today;
    const char* debit;
    const char* firstQuota;
    const char* bank;
    const char* message;
  };
  const Case cases[] = {
      {"60000.00", day(10, 5, 2022), "autorizado", "1", "341", nullptr},
      {"60000.00", day(11, 5, 2022), "autorizado", "0", "341",
       "A segunda quota estará  no débito automático."},
      {"33000.00", day(10, 5, 2022), "autorizado", "1", "341", nullptr},
      {"33000.00", day(11, 5, 2022), "N", "", "",
       "Não é possível o débito automático da quota única"},
  };
  for (const Case& c : cases) {
    ReturnBuilder b;
    b.withRegister({{"DEBITAUT", std::string("S")},
                    {"BANCO", std::string("341")},
                    {"AGENCIA", std::string("1234")},
                    {"CONTACO", std::string("12345-6")}});
    b.company(c.income);
    Record& reg = b.reg();
    tax::CalcResult pre = b.calc(c.today);
    // The single-quota case: a tax small enough for one quota only.
    int chosen = std::string(c.income) == "33000.00" ? 1 : 2;
    ASSERT_GE(pre.QTD_QUOTA, 1) << c.income;
    ReturnBuilder::set(reg, {{"QTD_QUOTA", Decimal(chosen)}});
    ReturnBuilder::set(b.totals(), {{"QTD_QUOTA", Decimal(chosen)}});
    auto r = build(b, c.today);
    const std::string where = std::string(c.income) + " " + c.today.shown();
    EXPECT_EQ(attr(r->doc, "resumo/calculoImposto/parcelamento", "numQuotas"),
              std::to_string(chosen))
        << where;
    EXPECT_EQ(attr(r->doc, "resumo/calculoImposto/parcelamento", "debitoAutomatico"), c.debit)
        << where;
    EXPECT_EQ(attr(r->doc, "resumo/calculoImposto/parcelamento", "indicadorPrimeiraQuota"),
              c.firstQuota)
        << where;
    EXPECT_EQ(attr(r->doc, "resumo/calculoImposto", "banco"), c.bank) << where;
    if (c.message)
      EXPECT_TRUE(hasMessage(r->decl, c.message)) << where;
    else
      EXPECT_TRUE(r->decl.messages.empty()) << where;
    EXPECT_EQ(r->decl.changes.delivered, c.today);
  }
}

TEST(Declaration, RefundAccountOfTheRegister) {
  ReturnBuilder b;
  b.company("30000.00", "3000.00");  // a refund: no quotas
  b.withRegister({{"BANCO", std::string("104")},
                  {"AGENCIA", std::string("0123")},
                  {"CONTACO", std::string("013000123456")},
                  {"TIPOCONTA", Decimal(1)}});
  auto r = build(b);
  EXPECT_EQ(attr(r->doc, "resumo/calculoImposto", "agencia"), "0123");
  EXPECT_EQ(attr(r->doc, "resumo/calculoImposto", "operacao"), "013");
  EXPECT_EQ(attr(r->doc, "resumo/calculoImposto", "contaCredito"), "12345");
  EXPECT_EQ(attr(r->doc, "resumo/calculoImposto", "dvContaCredito"), "6");
  EXPECT_EQ(attr(r->doc, "resumo/calculoImposto", "tipoContaCEF"), "2");
  EXPECT_EQ(attr(r->doc, "resumo/calculoImposto", "tipoConta"), "1");
  EXPECT_EQ(attr(r->doc, "resumo/calculoImposto/identificadorDec", "resultadoDeclaracao"), "IAR");
}

TEST(Declaration, TheDebitQuestionMarksTheRegister) {
  ReturnBuilder b;
  b.withRegister({{"BANCO", std::string("341")}, {"AGENCIA", std::string("1234")}});
  b.company("60000.00");
  std::vector<std::string> asked;
  auto r = build(b, day(2, 5, 2022), [&](const std::vector<std::string>& q) {
    asked = q;
    return std::string("1");
  });
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked[0], "Nao esta marcado a opcao para o debito automatico");
  EXPECT_TRUE(r->decl.changes.markDebit);
  EXPECT_EQ(attr(r->doc, "resumo/calculoImposto/parcelamento", "debitoAutomatico"), "autorizado");
}

}  // namespace
}  // namespace tx::exchange::test

namespace tx::exchange::test {
namespace {

// Income from individuals entered month by month (carnê-leão mode 1): the months, the year
// totals and who paid each month's work income.
TEST(Declaration, IncomeFromIndividualsMonthByMonth) {
  ReturnBuilder b;
  b.company("40000.00");
  b.dependant(1, 21, "11144477735");
  Record& work = b.add(2, {{"I1_1", std::string("F")},
                           {"I1_11", std::string("S")},
                           {"I1_2", std::string("CLIENTE")},
                           {"I1_3", std::string("52998224725")}});
  ReturnBuilder::set(work,
                     {{"I1_401", D("1000.00")}, {"I1_402", D("2500.00")}, {"I1_4", D("3500.00")}});
  Record& rent = b.add(2, {{"I1_1", std::string("F")},
                           {"I1_11", std::string("S")},
                           {"I1_41", std::string("A")},
                           {"I1_2", std::string("INQUILINO")}});
  ReturnBuilder::set(rent, {{"I1_401", D("800.00")}, {"I1_4", D("800.00")}});
  auto r = build(b);
  EXPECT_EQ(attr(r->doc, "rendPFTitular", "totalPessoaFisica"), "3.500,00");
  EXPECT_EQ(attr(r->doc, "rendPFTitular", "totalAlugueis"), "800,00");
  EXPECT_EQ(attr(r->doc, "rendPFTitular/janeiro", "pessoaFisica"), "1.000,00");
  EXPECT_EQ(attr(r->doc, "rendPFTitular/janeiro", "alugueis"), "800,00");
  EXPECT_EQ(attr(r->doc, "rendPFTitular/janeiro", "mes"), "0");
  // One dependant: 189,59 a month, deducted in the months with income above it.
  EXPECT_EQ(attr(r->doc, "rendPFTitular/janeiro", "dependentes"), "189,59");
  EXPECT_EQ(attr(r->doc, "rendPFTitular/marco", "dependentes"), "");
  EXPECT_EQ(attr(r->doc, "rendPFTitular/fevereiro", "pessoaFisica"), "2.500,00");
  EXPECT_EQ(attr(r->doc, "rendPFTitular/contasAno/janeiro", "totalRendTrabNaoAssPF"), "1.000,00");
  pugi::xml_node item = at(r->doc, "rendPFTitular/contasAno/fevereiro/item");
  ASSERT_TRUE(item);
  EXPECT_STREQ(item.attribute("valor").value(), "2.500,00");
  EXPECT_STREQ(item.attribute("cpfTitularPagamento").value(), "529.982.247-25");
  EXPECT_STREQ(item.attribute("cpfContribuinte").value(), "123.456.789-09");
  EXPECT_STREQ(item.attribute("dataMesAno").value(), "022022");
  EXPECT_STREQ(item.attribute("nomeMes").value(), "Fevereiro");
  EXPECT_STREQ(item.attribute("indTitularEhBeneficiario").value(), "1");
  EXPECT_FALSE(at(r->doc, "rendPFTitular/contasAno/marco/item"));
  // No dependant has income from individuals: the fixed empty form.
  EXPECT_EQ(attr(r->doc, "rendPFDependente", "totalPessoaFisica"), "0,00");
  EXPECT_FALSE(at(r->doc, "rendPFDependente/item"));
}

}  // namespace
}  // namespace tx::exchange::test

namespace tx::exchange::test {
namespace {

// An asset of a final estate return: its register number, notary, and the heirs' shares.
TEST(Declaration, AssetOfAnEstateWithTheHeirsShares) {
  ReturnBuilder b;
  b.withTotals({{"DECFINAL", std::string("S")}, {"INDSFIM", std::string("S")}});
  b.company("30000.00");
  b.add(4, {{"I7_0", D("1")}, {"I7_1", D("1")}, {"I7_2", std::string("CASA NA PRAIA")}, {"I7_4", D("250000.00")},
            {"I7_6", D("5")}, {"GRPO", std::string("01")}, {"CODB", std::string("11")},
            {"REG_IPTU", std::string("123-4")}, {"FLAG2", true}, {"REGISTRO", std::string("S")},
            {"CARTORIO", std::string("CARTÓRIO 1º OFÍCIO")}, {"CPF_CNPJ", std::string("11222333000181")}});
  for (const char* heir : {"11144477735", "22255588846"})
    b.add(20, {{"REFEREN", D("5")}, {"CPFHERDE", std::string(heir)}, {"NOMEDEPEN", std::string("HERDEIRO")},
               {"PERCENT", D("50")}});
  auto r = build(b);
  EXPECT_EQ(attr(r->doc, "bens/item", "registroBem"), "123-4");
  EXPECT_EQ(attr(r->doc, "bens/item", "indicadorBemInventariar"), "1");
  EXPECT_EQ(attr(r->doc, "bens/item", "nomeCartorio"), "CARTORIO 1o OFICIO");
  EXPECT_EQ(attr(r->doc, "bens/item", "registrado"), "1");
  EXPECT_EQ(attr(r->doc, "bens/item", "niEmpresa"), "11.222.333/0001-81");
  EXPECT_EQ(attr(r->doc, "bens/item", "nomePais"), "105 - Brasil");
  EXPECT_EQ(attr(r->doc, "bens/item", "valorExercicioAtual"), "250.000,00");
  EXPECT_EQ(attr(r->doc, "bens/item/participacoesInventario", "totalPercentual"), "100");
  int shares = 0;
  for (pugi::xml_node i : at(r->doc, "bens/item/participacoesInventario").children("item")) {
    EXPECT_STREQ(i.attribute("percentual").value(), "50,00");
    ++shares;
  }
  EXPECT_EQ(shares, 2);
  EXPECT_EQ(attr(r->doc, "copiaIdentificador", "tipoDeclaracaoAES"), "E");
  EXPECT_EQ(attr(r->doc, "espolio", "indicadorBensInventariar"), "1");
}

}  // namespace
}  // namespace tx::exchange::test
