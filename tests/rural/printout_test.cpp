// The rural-activity annex of the printout against a print file reviewed by eye, and its rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "rural_fixture.h"
#include "tx/reports/print_files.h"
#include "tx/reports/print_job.h"
#include "tx/store/codepage.h"

namespace tx::rural::test {
namespace {

const std::map<std::string, std::string> COUNTRIES = {{"105", "BRASIL"}, {"249", "ESTADOS UNIDOS"}};

std::string printed(ReturnBuilder& b, int set) {
  reports::JobSettings s;
  s.QUEIMP = 3;
  s.QUEPAG = set;
  s.today = day(15, 4, 2022);
  tax::CalcResult r = b.calc();
  reports::PrintJob job(s);
  EXPECT_EQ(job.addContributor({&r.data, &r, &COUNTRIES}), "");
  std::string f = job.printFile();
  reports::dropTrailingFormFeed(f);
  return f;
}

// A rural return with a herd, partners (one abroad), a long asset description and a debt, in
// Brazil and abroad.
ReturnBuilder annexReturn() {
  ReturnBuilder b = lcdprReturn();
  b.withRegister({{"ZEB_EXTER", std::string("S")}});
  Record& a = b.data.tables[15].front();
  for (auto [f, v] : {std::pair{"I7_1B", "120"}, {"I7_2B", "30"}, {"I7_3B", "25"}, {"I7_4B", "5"}, {"I7_5B", "40"},
                      {"I7_1S", "12"}, {"I7_5S", "12"}, {"I7_3V1", "7"}, {"I4R_04", "1000"}})
    a.set(f, D(v));
  Record& p = b.data.tables[16].front();
  p.set("I2R_02", D("12.5"));
  p.set("I2R_07", D("11"));
  p.set("CPF_NOME", std::string("JOAO PARCEIRO, 111.444.777-35, JUAN EXTRANJERO, 000.000.000-00,"));
  b.add(17, {{"ATV_BRASIL", std::string("S")}, {"ITEM", D("1")}, {"CODIGO", D("1")}, {"I8R_0", D("10")},
             {"I8R_1", std::string(86, 'A') + std::string(86, 'B') + std::string(28, 'C')},
             {"I8R_2", D("50000")}, {"I8R_5", D("48000")}});
  b.add(18, {{"ATV_BRASIL", std::string("S")}, {"ITEM", D("1")}, {"I9R_0", D("10")},
             {"I9R_1", std::string("FINANCIAMENTO DE TRATOR")}, {"I9R_2", D("30000")}, {"I9R_3", D("20000")},
             {"I9R_4", D("10000")}});
  b.add(15, {{"ATV_BRASIL", std::string("N")}, {"I4R_01", D("1000")}, {"I4R_02", D("800")},
             {"OPT_20E", std::string("S")}});
  b.add(16, {{"ATV_BRASIL", std::string("N")}, {"I2R_01", std::string("ESTANCIA")}, {"I2R_04", D("100")},
             {"I2R_05", D("1")}, {"CODPAIS", std::string("249")}, {"RECEXT", D("5000")}, {"DESEXT", D("4000")},
             {"RESUS", D("800")}});
  return b;
}

// The print file compared byte for byte with the reviewed one; TX_UPDATE_GOLDEN=1 rewrites it.
void expectGolden(const std::string& name, const std::string& bytes) {
  const std::string path = std::string(TX_GOLDEN_DIR) + "/" + name + ".txt";
  if (std::getenv("TX_UPDATE_GOLDEN")) std::ofstream(path, std::ios::binary) << bytes;
  auto golden = reports::readWholeFile(path);
  ASSERT_TRUE(golden) << path;
  if (*golden != bytes) {
    std::ofstream("/tmp/" + name + ".actual.txt", std::ios::binary) << bytes;
    ADD_FAILURE() << name << " differs from " << path << " (written to /tmp/" << name << ".actual.txt)";
  }
}

bool has(const std::string& file, const std::string& utf8) { return file.find(utf8ToCp850(utf8)) != std::string::npos; }

TEST(RuralPrintout, TheWholeAnnexAgainstItsReviewedPrintFile) {
  ReturnBuilder b = annexReturn();
  expectGolden("rural_annex", printed(b, 1));
}

TEST(RuralPrintout, HerdAndParticipantRows) {
  ReturnBuilder b = annexReturn();
  const std::string f = printed(b, 1);
  // Final stock = 120 + 30 + 25 - 5 - 40.
  EXPECT_TRUE(has(f, " BOVINOS/BUFALINOS              120,00              30,00              25,00"
                     "               5,00              40,00             130,00\r\n"));
  EXPECT_TRUE(has(f, "                   111.444.777-35      JOAO PARCEIRO"));
  EXPECT_TRUE(has(f, "                   Estrangeiro         JUAN EXTRANJERO"));
  EXPECT_TRUE(has(f, "                         Participantes"));
}

TEST(RuralPrintout, PageSetsAndTheirBlocks) {
  ReturnBuilder b = annexReturn();
  const std::string all = printed(b, 1), first = printed(b, 2), second = printed(b, 3);
  for (const char* t : {"RECEITAS E DESPESAS", "ATIVIDADE RURAL - EXTERIOR"}) {
    EXPECT_TRUE(has(first, t)) << t;
    EXPECT_TRUE(has(all, t)) << t;
  }
  EXPECT_FALSE(has(first, "MOVIMENTACAO DO REBANHO"));
  EXPECT_TRUE(has(second, "MOVIMENTACAO DO REBANHO"));
  EXPECT_FALSE(has(second, "APURACAO DO RESULTADO"));
  // With the 20 % option abroad the loss compensation shows no amount; abroad there are no assets.
  EXPECT_TRUE(has(all, "Por 20% receita"));
  const size_t abroad = all.find("ATIVIDADE RURAL - EXTERIOR");
  ASSERT_NE(abroad, std::string::npos);
  EXPECT_EQ(all.find("BENS DA ATIVIDADE RURAL", abroad), std::string::npos);
}

TEST(RuralPrintout, AWholeShareListsNoParticipants) {
  ReturnBuilder b = annexReturn();
  b.data.tables[16].front().set("I2R_04", D("100"));
  EXPECT_FALSE(has(printed(b, 1), "JOAO PARCEIRO"));
}

}  // namespace
}  // namespace tx::rural::test
