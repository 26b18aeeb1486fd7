// The LCDPR file: every record line exact, amounts in cents, the refusals, and a file read back.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "rural_fixture.h"
#include "tx/rural/lcdpr.h"

namespace tx::rural::test {
namespace {

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t crlf; (crlf = text.find("\r\n", start)) != std::string::npos; start = crlf + 2)
    out.push_back(text.substr(start, crlf - start));
  EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
  return out;
}

const std::string kZero(19, '0');

TEST(Lcdpr, EveryRecordLineOfAReturn) {
  ReturnBuilder b = lcdprReturn();
  const LcdprFile f = GERA_LCDPR(b.data, settings());
  ASSERT_TRUE(f.ok()) << (f.problems.empty() ? "" : f.problems.front());
  EXPECT_EQ(f.name, "LCDPR22-52998224725.txt");
  std::vector<std::string> expected = {
      "0000|LCDPR|0013|52998224725|JOSE DA CONCEICAO|0|0||01012021|31122021",
      "0010|1",
      "0030|RUA DAS FLORES|10|CASA|CENTRO|SP|3509502|13010000|1932345678|jose@example.com",
      "0040|001|BR|BRL|12345678|12345678901234|123456789|SITIO BOA VISTA|ESTRADA MUNICIPAL KM 5|SN||CAMPINAS|SP|"
      "3509502|13100000|2|05000",
      "0045|001|1|11144477735|PEDRO CONDOMINO|05000",
      "0050|001|BR|001|BANCO DO BRASIL|1234|0000000000987654",
      "Q100|15032021|001|001|NF 12|1|VENDA DE MILHO|11222333000181|1|0000000000000010000|" + kZero +
          "|0000000000000010000|P",
      "Q100|15032021|001|001|NF 12|1|VENDA DE SOJA|11222333000181|1|0000000000000010000|" + kZero +
          "|0000000000000020000|P",
      "Q100|15032021|001|001|NF 12|1|ADUBO|11222333000181|2|" + kZero +
          "|0000000000000025000|0000000000000005000|N",
      "Q200|012021|" + kZero + "|" + kZero + "|" + kZero + "|N",
      "Q200|022021|" + kZero + "|" + kZero + "|" + kZero + "|N",
      "Q200|032021|0000000000000020000|0000000000000025000|0000000000000005000|N",
  };
  // The balance of Q200 is the one accumulated since January.
  for (int m = 4; m <= 12; ++m)
    expected.push_back("Q200|" + std::string(m < 10 ? "0" : "") + std::to_string(m) + "2021|" + kZero + "|" +
                       kZero + "|0000000000000005000|N");
  expected.push_back("9999|MARIA CONTADORA|11144477735|SP123456|maria@example.com|19999990000|22");
  EXPECT_EQ(linesOf(f.text), expected);
  EXPECT_EQ(f.lines, 22);
}

TEST(Lcdpr, AmountsAreCentsInNineteenDigits) {
  const std::pair<const char*, const char*> cases[] = {
      {"12.34", "0000000000000001234"}, {"0", "0000000000000000000"}, {"0.01", "0000000000000000001"},
      {"-250", "0000000000000025000"},  {"123456789012.99", "0000012345678901299"}};
  for (auto [value, text] : cases) EXPECT_EQ(lcdprCents(D(value)), text) << value;
}

TEST(Lcdpr, TextsAreTransliteratedTrimmedAndNeverSplitAField) {
  EXPECT_EQ(lcdprText("  SÃO JOÃO DO AÇAÍ  "), "SAO JOAO DO ACAI");
  EXPECT_EQ(lcdprText("ADUBO | CALCÁRIO"), "ADUBO   CALCARIO");
  EXPECT_EQ(lcdprText(""), "");
}

TEST(Lcdpr, SpecialSituationsOfFinalEstateAndDeparture) {
  {
    ReturnBuilder b = lcdprReturn();
    b.withTotals({{"DECSAIDA", std::string("S")}, {"DATASAIDA", day(20, 7, 2021)}});
    EXPECT_EQ(linesOf(GERA_LCDPR(b.data, settings()).text).front(),
              "0000|LCDPR|0013|52998224725|JOSE DA CONCEICAO|0|3|20072021|01012021|20072021");
  }
  {
    ReturnBuilder b = lcdprReturn();
    b.withTotals({{"DECFINAL", std::string("S")}, {"DECJUDI", std::string("S")}, {"DATAPARTI", day(3, 9, 2021)},
                  {"DATALAVRA", day(1, 10, 2021)}});
    EXPECT_EQ(linesOf(GERA_LCDPR(b.data, settings()).text).front(),
              "0000|LCDPR|0013|52998224725|JOSE DA CONCEICAO|0|2|03092021|01012021|03092021");
  }
}

TEST(Lcdpr, SmallestFileCountsItsLines) {
  ReturnBuilder b = lcdprReturn();
  b.data.tables[19].clear();
  Record& p = b.data.tables[16].front();
  p.set("I2R_04", D("100"));
  p.set("I2R_05", D("1"));
  b.data.tables[15].front().set("OPT_20", std::string("S"));
  const LcdprFile f = GERA_LCDPR(b.data, settings());
  ASSERT_TRUE(f.ok());
  const auto lines = linesOf(f.text);
  EXPECT_EQ(lines.size(), 18u);  // 0000, 0010, 0030, one 0040, one 0050, twelve Q200, 9999
  EXPECT_EQ(lines[1], "0010|2");
  EXPECT_EQ(lines[4].substr(0, 4), "0050");
  EXPECT_EQ(lines.back().substr(lines.back().rfind('|')), "|18");
}

TEST(Lcdpr, EntriesOutsideTheBaseYearAreRefusedAndLeftAsTheyWere) {
  ReturnBuilder b = lcdprReturn();
  b.data.tables[19][1].set("DT_LC", day(15, 3, 2020));
  b.data.tables[19][2].set("DT_LC", Date());
  const ReturnData before = b.data;
  const LcdprFile f = GERA_LCDPR(b.data, settings());
  EXPECT_FALSE(f.ok());
  ASSERT_EQ(f.refused.size(), 2u);
  EXPECT_EQ(f.refused[0].record, 2);
  EXPECT_EQ(f.refused[0].date, day(15, 3, 2020));
  EXPECT_EQ(f.refused[0].kind, "Receita");
  EXPECT_EQ(f.refused[0].description, "VENDA DE SOJA");
  EXPECT_EQ(f.refused[1].record, 3);
  EXPECT_EQ(f.refused[1].kind, "Despesa");
  EXPECT_EQ(b.data.tables, before.tables);
}

TEST(Lcdpr, MissingDataIsNamedAndNoFileIsMade) {
  struct Case {
    int table;
    size_t row;
    const char* field;
    Value value;
    std::string message;
  };
  const Case cases[] = {
      {9, 0, "EMAIL", std::string(), "O e-mail é um campo obrigatório! Preenche-o e refaça esse Arquivo"},
      {9, 0, "MUNICIPIO", std::string("ATLANTIDA"), "Cidade não encontrada! Verifique o nome"},
      {16, 0, "I2R_03", std::string(), "Falta o CAFIR no imóvel 1"},
      {16, 0, "I2R_04", Decimal(), "Falta o % de participação no imóvel 1"},
      {16, 0, "NOME_CONTR", std::string(), "Falta o nome do terceiro no imóvel 1"},
      {21, 1, "NRO_AGENC", Decimal(), "Falta Nro.da Agência no Banco 1"},
      {19, 2, "DESCR", std::string(), "Falta a descrição na Despesa no item    1"},
      {19, 1, "TIPODOC", Decimal(), "Falta o tipo documento na Receita no item    2"},
      {19, 0, "ID_PARTIC", std::string(), "Falta o CPF/CNPJ na Receita no item    1"},
  };
  for (const Case& c : cases) {
    ReturnBuilder b = lcdprReturn();
    b.data.tables[c.table][c.row].set(c.field, c.value);
    const LcdprFile f = GERA_LCDPR(b.data, settings());
    EXPECT_EQ(f.problems, std::vector<std::string>{c.message}) << c.field;
  }
  ReturnBuilder noBanks = lcdprReturn();
  noBanks.data.tables[21].resize(1);
  EXPECT_EQ(GERA_LCDPR(noBanks.data, settings()).problems, std::vector<std::string>{"Falta o cadastro dos Bancos"});
  ReturnBuilder totalsOnly = lcdprReturn();
  totalsOnly.data.tables[15].front().set("TIPO_LANCA", D("1"));
  EXPECT_EQ(GERA_LCDPR(totalsOnly.data, settings()).problems.front(), "Esse arquivo só é gerado para quem usa o");
}

// The tables of a return that an LCDPR file carries, in a comparable form.
std::vector<std::vector<Value>> rows(const ReturnData& d, int table, const std::vector<const char*>& fields) {
  std::vector<std::vector<Value>> out;
  for (const Record& r : d.records(table)) {
    std::vector<Value> v;
    for (const char* f : fields) v.push_back(r.at(r.layout()->find(f)));
    out.push_back(v);
  }
  return out;
}

TEST(Lcdpr, AFileWeWroteReadsBackIntoTheSameTables) {
  ReturnBuilder b = lcdprReturn();
  b.data.tables[16].front().set("I2R_01", std::string("SITIO BOA VISTA"));  // texts travel folded
  const LcdprFile f = GERA_LCDPR(b.data, settings());
  ASSERT_TRUE(f.ok());
  const LcdprParse p = parseLcdpr(f.text);
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.content.cpf, "52998224725");
  EXPECT_EQ(p.content.year, 2021);

  ReturnData fresh;
  tx::FixedClock clock(day(1, 4, 2022));
  applyLcdpr(p.content, fresh, clock);
  const ReturnData& was = b.data;
  const std::vector<std::pair<int, std::vector<const char*>>> carried{
           {16, {"ATV_BRASIL", "I2R_00", "I2R_01", "I2R_03", "I2R_04", "I2R_05", "I2R_06", "CAEPF", "NUM_IMR",
                 "COMP_IMR", "DISTR_IMR", "UF_IMR", "CODM_IMR", "CEP_IMR", "TIPO_CONTR", "CPFPJ_CONT", "NOME_CONTR",
                 "PERC_CONTR"}},
           {19, {"ATV_BRASIL", "DT_LC", "TIPOCR", "VALOR", "DESCR", "NROIMO", "COD_CONTA", "NUM_DOC", "TIPODOC",
                 "ID_PARTIC"}},
           {21, {"ATV_BRASIL", "COD_CONTA", "NRO_BANCO", "NOM_BANCO", "NRO_AGENC", "NRO_CONTA", "PAIS_CTA"}},
           {15, {"ATV_BRASIL", "I3_01OR", "I3_03OR", "I3_03OD", "I3_12OD", "OPT_20", "TIPO_LANCA", "NOME_CONT",
                 "CPFCNPJ_CO", "CRC_CONT", "EMAIL_CONT", "FONE_CONT"}},
           {9, {"CPF", "TIPOEND", "ENDERECO", "NUMERO", "COMPLEM", "BAIRRO", "UF", "CEP", "TEMRURAL"}}};
  for (const auto& [table, fields] : carried)
    EXPECT_EQ(rows(fresh, table, fields), rows(was, table, fields)) << "IMP" << table;
  // Names are kept as the file has them (transliterated).
  EXPECT_EQ(fresh.single(9)->str("NOMECONTR"), "JOSE DA CONCEICAO");
}

TEST(Lcdpr, ABadFileIsRefusedWholeWithTheLineNamed) {
  ReturnBuilder b = lcdprReturn();
  const std::string good = GERA_LCDPR(b.data, settings()).text;
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  const std::pair<std::string, std::string> cases[] = {
      {replaced("52998224725", "52998224726"), "Linha 1: CPF 52998224726 inválido"},
      {replaced("0010|1\r\n", ""), "Linha 2: esperado o registro 0010"},
      {replaced("|15032021|001|001|NF 12|1|ADUBO", "|31022021|001|001|NF 12|1|ADUBO"),
       "Linha 9: campo 2 não é uma data válida (ddmmaaaa)"},
      {replaced("|BANCO DO BRASIL|", "|BANCO|DO BRASIL|"), "Linha 6: o registro 0050 deve ter 7 campos"},
      {replaced("|19999990000|22", "|19999990000|23"), "Linha 22: o arquivo tem 22 linhas e o registro 9999 diz 23"},
      {good.substr(0, good.rfind("9999|")), "Falta o registro 9999 no fim do arquivo"},
  };
  for (const auto& [text, error] : cases) {
    const LcdprParse p = parseLcdpr(text);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.error, error);
  }
  // LF line ends read as well as CR LF.
  std::string lf = good;
  for (size_t i; (i = lf.find("\r\n")) != std::string::npos;) lf.erase(i, 1);
  EXPECT_TRUE(parseLcdpr(lf).ok);
}

TEST(Lcdpr, EachFurtherThirdPartyGetsItsOwnCopyOfTheProperty) {
  ReturnBuilder b = lcdprReturn();
  std::string text = GERA_LCDPR(b.data, settings()).text;
  const std::string third = "0045|001|1|11144477735|PEDRO CONDOMINO|05000\r\n";
  text.insert(text.find(third) + third.size(), "0045|001|3|11222333000181|AGRO LTDA|02500\r\n");
  text.replace(text.rfind("|22"), 3, "|23");
  const LcdprParse p = parseLcdpr(text, [](const std::string& code) {
    return code == "3509502" ? std::string("Campinas") : std::string();
  });
  ASSERT_TRUE(p.ok) << p.error;
  ASSERT_EQ(p.content.properties.size(), 2u);
  EXPECT_EQ(p.content.properties[0].str("NOME_CONTR"), "PEDRO CONDOMINO");
  EXPECT_EQ(p.content.properties[1].str("NOME_CONTR"), "AGRO LTDA");
  EXPECT_EQ(p.content.properties[1].str("CPFPJ_CONT"), "11.222.333/0001-81");
  EXPECT_EQ(p.content.properties[1].num("PERC_CONTR"), D("25"));
  EXPECT_EQ(p.content.properties[1].str("I2R_01"), "SITIO BOA VISTA");
  EXPECT_EQ(p.content.properties[1].str("DISTR_IMR"), "Campinas");
}

}  // namespace
}  // namespace tx::rural::test
