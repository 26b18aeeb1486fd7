// The capital-gain and variable-income statements of worked returns, against print files
// reviewed by eye, and the rules they must keep.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "gains_fixture.h"
#include "tx/reports/gain_statements.h"
#include "tx/reports/print_files.h"
#include "tx/reports/print_job.h"
#include "tx/store/codepage.h"

namespace tx::gains::test {
namespace {

const std::map<std::string, std::string> COUNTRIES = {{"105", "BRASIL"}, {"249", "ESTADOS UNIDOS"}};

// The print file of page `what` (6 capital gains, 7 variable income) of one return.
std::string printed(ReturnBuilder& b, int what) {
  reports::JobSettings s;
  s.QUEIMP = what;
  s.today = day(15, 4, 2022);
  s.timeText = "10:30:00";
  tax::CalcResult r = b.calc();
  reports::PrintJob job(s);
  EXPECT_EQ(job.addContributor({&r.data, &r, &COUNTRIES}), "");
  std::string f = job.printFile();
  reports::dropTrailingFormFeed(f);
  return f;
}

// The print file compared byte for byte with the reviewed one; TX_UPDATE_GOLDEN=1 rewrites it.
void expectGolden(const std::string& name, const std::string& bytes) {
  const std::string path = std::string(TX_GOLDEN_DIR) + "/" + name + ".txt";
  if (std::getenv("TX_UPDATE_GOLDEN")) {
    std::filesystem::create_directories(TX_GOLDEN_DIR);
    std::ofstream(path, std::ios::binary) << bytes;
  }
  auto golden = reports::readWholeFile(path);
  ASSERT_TRUE(golden) << path;
  if (*golden != bytes) {
    std::ofstream("/tmp/" + name + ".actual.txt", std::ios::binary) << bytes;
    ADD_FAILURE() << name << " differs from " << path << " (written to /tmp/" << name << ".actual.txt)";
  }
}

bool has(const std::string& file, const std::string& utf8) {
  return file.find(utf8ToCp850(utf8)) != std::string::npos;
}

ReturnBuilder gainsReturn() {
  ReturnBuilder b;
  b.withRegister({{"NOMECONTR", S("MARIA DA SILVA")}});
  // A house of 1980 enlarged in 2010, sold in instalments to two buyers.
  alienation(b, 1, 1, day(15, 6, 2021), "1000000.00",
             {{"DATA_ADQ", day(10, 5, 1980)}, {"PARCOMPRA", S("S")}, {"VEN_PRAZO", S("S")},
              {"NATUOPER", S("Venda")}, {"ESPC_BEM", S("CASA TERREA COM QUINTAL")}, {"RUAIMO", S("RUA")},
              {"ENDEIMO", S("DAS FLORES")}, {"NUMIMO", S("120")}, {"BAIRIMO", S("CENTRO")},
              {"CEPIMO", S("01001000")}, {"MUNICIMO", S("SAO PAULO")}, {"UFIMO", S("SP")}, {"MAISDE1", S("S")},
              {"CPFNOME", S("JOAO PEREIRA, 11144477735, ANA PEREIRA, 52998224725")},
              {"REC_MES06", D("400000.00")}, {"DIA_REC06", D("15")}, {"REC_MES11", D("600000.00")},
              {"DIA_REC11", D("20")}, {"IMP_PAG06", D("1000.00")}});
  b.add(8, {{"BEM_NRO", Decimal(1)}, {"VALOR_CUST", D("100000.00")}, {"DATA_CUST", day(10, 5, 1980)}});
  b.add(8, {{"BEM_NRO", Decimal(1)}, {"VALOR_CUST", D("300000.00")}, {"DATA_CUST", day(3, 4, 2010)}});
  // Shares sold at once with Law 11.033 withholding.
  alienation(b, 3, 2, Date(), "60000.00",
             {{"TIPOPART", Decimal(1)}, {"NATUOPER", S("Acoes")}, {"ESPC_BEM", S("INDUSTRIAS REUNIDAS SA")},
              {"CGC_SOCIE", S("11222333000181")}, {"CID_SOCIE", S("CAMPINAS")}, {"EST_SOCIE", S("SP")},
              {"LEI_11083", D("2.50")}, {"CPFADQ", S("11144477735")}, {"NOME_ADQ", S("JOAO PEREIRA")}});
  operation(b, 2, 2, "1000", "30000.00", day(5, 1, 2021));
  operation(b, 2, 2, "1000", "40000.00", day(5, 2, 2021));
  operation(b, 2, 3, "1500", "0", day(5, 9, 2021));
  // Dollars in cash within the year's US$ 5,000.
  alienation(b, 5, 3, Date(), "4400.00", {{"ESPC_BEM", S("Dolar (Estados Unidos)")}, {"DOLARVEN", D("5.5000")}});
  operation(b, 3, 2, "1000", "5000.00", day(5, 1, 2021));
  operation(b, 3, 3, "800", "0", day(10, 5, 2021));
  return b;
}

TEST(Statements, CapitalGainsOfEveryKind) {
  ReturnBuilder b = gainsReturn();
  std::string f = printed(b, 6);
  expectGolden("capital_gains", f);
  EXPECT_TRUE(has(f, "BENS IMOVEIS"));
  EXPECT_TRUE(has(f, "PARTICIPACAO SOCIETARIA"));
  EXPECT_TRUE(has(f, "MOEDA EM ESPECIE"));
  EXPECT_TRUE(has(f, " de 10 ate 30 milhoes  20%"));
}

TEST(Statements, TheStoredTaxAboveFiveMillionAndZeroTax) {
  ReturnBuilder b;
  // Abroad: no reduction, a gain of 6,000,000.00.
  alienation(b, 1, 1, day(15, 6, 2021), "7000000.00",
             {{"DATA_ADQ", day(10, 5, 2021)}, {"CUS_ATUAL", D("1000000.00")}, {"BEMBRASIL", S("N")}});
  alienation(b, 2, 2, day(15, 3, 2021), "30000.00", {{"CUS_ATUAL", D("40000.00")}});
  std::string f = printed(b, 6);
  // 5,000,000.00 at 15 % and 1,000,000.00 at 17.5 %: the tax stored, not 15 % of the gain.
  EXPECT_TRUE(has(f, "925.000,00"));
  EXPECT_FALSE(has(f, "900.000,00"));
  EXPECT_TRUE(has(f, "(Zero devido aos dados digitados)"));
}

TEST(Statements, BeforeTwoThousandSeventeenNoBandTable) {
  ReturnBuilder b;
  alienation(b, 1, 1, day(15, 6, 2016), "700000.00", {{"DATA_ADQ", day(10, 5, 2010)}, {"CUS_ATUAL", D("100000.00")}});
  std::string f = printed(b, 6);
  EXPECT_FALSE(has(f, "Faixa do G.Capital"));
  EXPECT_TRUE(has(f, "CALCULO DO IMPOSTO - ALIENACAO `A VISTA"));
}

TEST(Statements, VariableIncomeOfTaxpayerAndDependant) {
  ReturnBuilder b;
  b.withRegister({{"NOMECONTR", S("MARIA DA SILVA")}});
  b.dependant(1, 21, "98765432100");
  line(b, '1', 1, {{1, "-1000.00"}, {2, "1500.00"}});
  line(b, '2', 1, {{2, "1000.00"}});
  line(b, '2', 21, {{2, "10.00"}});
  line(b, '3', 1, {{4, "2000.00"}}, "98765432100");
  std::string f = printed(b, 7);
  expectGolden("variable_income", f);
  EXPECT_TRUE(has(f, "GANHOS LIQUIDOS OU PERDAS EM MARÇO do Titular"));
  EXPECT_TRUE(has(f, "Sem informacoes"));
  EXPECT_TRUE(has(f, " do Dependente CPF 987.654.321-00"));
}

}  // namespace
}  // namespace tx::gains::test
