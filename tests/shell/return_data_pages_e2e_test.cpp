// The spouse page and the final-return page of an estate in a real terminal (tmux): typed,
// saved, read back with dbfread, shown again; a final return clears the spouse's amounts.
#include <fstream>

#include "program_home.h"
#include "tmux_session.h"

namespace tx::shell::testing {
namespace {

const char* kCpf = "11144477735";

class ReturnDataPagesRun : public ProgramHome {
 protected:
  void SetUp() override {
    ProgramHome::SetUp();
    fs::create_directories(prog);
  }
  nlohmann::json stored(const char* table) {
    for (const auto& r : dbfRecords(prog + table))
      if (r.value("CPF", "") == kCpf) return r;
    return {};
  }
};

TEST_F(ReturnDataPagesRun, SpouseAndEstateTypedSavedAndShownAgain) {
  const std::string file = root + "/ret.json";
  std::ofstream(file) << R"({"format":"tx2022-return/1","CPF":"11144477735","tables":{)"
                      << R"("IMP09":[{"NOMECONTR":"ANA TESTE","USAPADRAO":"S"}]}})";
  auto load = tx::testing::runProgram({TX2022_BINARY, "load", file, "--program-dir", prog, "--terminal", "07"}, true);
  ASSERT_EQ(load.status, 0) << load.out;

  TmuxSession t;
  t.start("e", root, env(), {TX2022_BINARY, "7"});
  ASSERT_TRUE(t.waitFor("e", "Cópia de Segurança")) << t.capture("e");
  t.send("e", {"M-i"});
  ASSERT_TRUE(t.waitFor("e", "F1=Nome F2=CPF")) << t.capture("e");
  t.send("e", {kCpf, "Enter"});
  ASSERT_TRUE(t.waitFor("e", "CPF:111.444.777-35 - ANA TESTE")) << t.capture("e");

  // the spouse page: CPF, no fetching, typed by hand (after the warning), the five amounts
  t.send("e", {"M-F3"});
  ASSERT_TRUE(t.waitFor("e", "INFORMAÇÕES DO CONJUGE")) << t.capture("e");
  t.send("e", {"52998224725", "Enter", "N", "Enter", "S", "Enter"});
  ASSERT_TRUE(t.waitFor("e", "Somente deve-se lançar valores aqui")) << t.capture("e");
  t.send("e", {"Enter"});
  t.send("e", {"1000", "Enter", "100", "Enter", "200", "Enter", "300", "Enter", "50", "Enter"});
  ASSERT_TRUE(t.waitFor("e", "IDENTIFICAÇÃO DO CONTRIBUINTE")) << t.capture("e");
  t.send("e", {"M-t"});
  ASSERT_TRUE(t.waitFor("e", "F1=Nome F2=CPF")) << t.capture("e");
  nlohmann::json reg = stored("IMP0922.DBF");
  EXPECT_EQ(reg.value("CPFCONJU", ""), "52998224725");
  EXPECT_EQ(reg.value("I9_5", ""), "S");
  EXPECT_EQ(reg.value("I13_1C", ""), "1000.00");
  EXPECT_EQ(reg.value("I13_4C", ""), "100.00");
  EXPECT_EQ(reg.value("I13_5C", ""), "50.00");
  EXPECT_EQ(reg.value("I9_2", ""), "1450.00");  // 1000 + 200 + 300 + 50 - 100
  EXPECT_EQ(stored("IMP0122.DBF").value("I13_43", ""), "1450.00");

  // the estate page from the menu: a final return of 2021, partition by deed
  t.send("e", {kCpf, "Enter"});
  ASSERT_TRUE(t.waitFor("e", "CPF:111.444.777-35 - ANA TESTE")) << t.capture("e");
  t.send("e", {"M-b"});
  ASSERT_TRUE(t.waitFor("e", "Espólio - partilha")) << t.capture("e");
  t.send("e", {"Down", "Down", "Down", "Down", "Down", "Down", "Enter"});
  ASSERT_TRUE(t.waitFor("e", "DECLARAÇÃO FINAL DE ESPÓLIO")) << t.capture("e");
  // assets still to inventory: the reminder about the heirs' names
  t.send("e", {"S", "Enter", "2021", "Enter", "S", "Enter"});
  ASSERT_TRUE(t.waitFor("e", "Retire o(s) nome(s) do(s) herdeiro(s) no bem")) << t.capture("e");
  t.send("e", {"Enter"});
  // no over-partition; executor, not half-owner, one death, by deed: state, notary, CNPJ, city,
  // book, page and deed date
  t.send("e", {"N", "Enter", "39053344705", "Enter", "JOSE INVENTARIANTE", "Enter", "N", "Enter", "N", "Enter", "N",
               "Enter", "SP", "Enter", "CARTORIO UM", "Enter", "11222333000181", "Enter", "SAO PAULO", "Enter", "12",
               "Enter", "34", "Enter", "10062021", "Enter"});
  ASSERT_TRUE(t.waitFor("e", "IDENTIFICAÇÃO DO CONTRIBUINTE")) << t.capture("e");
  t.send("e", {"M-t"});
  ASSERT_TRUE(t.waitFor("e", "F1=Nome F2=CPF")) << t.capture("e");
  nlohmann::json tot = stored("IMP0122.DBF");
  EXPECT_EQ(tot.value("DECFINAL", ""), "S");
  EXPECT_EQ(tot.value("ANOOBITO", ""), "2021");
  EXPECT_EQ(tot.value("INDSFIM", ""), "S");
  EXPECT_EQ(tot.value("CPFINVENT", ""), "39053344705");
  EXPECT_EQ(tot.value("NOMINVENT", ""), "JOSE INVENTARIANTE");
  EXPECT_EQ(tot.value("DECJUDI", ""), "N");
  EXPECT_EQ(tot.value("UFPROCES", ""), "SP");
  EXPECT_EQ(tot.value("NOMECARTO", ""), "CARTORIO UM");
  EXPECT_EQ(tot.value("CNPJCARTO", ""), "11222333000181");
  EXPECT_EQ(tot.value("LIVRCARTO", ""), "12");
  EXPECT_EQ(tot.value("DATALAVRA", ""), "20210610");
  EXPECT_EQ(tot.value("I13_43", ""), "0.00");
  // a final return keeps no spouse's amounts, and the judicial answer made it complete
  reg = stored("IMP0922.DBF");
  EXPECT_EQ(reg.value("I9_5", ""), "N");
  EXPECT_EQ(reg.value("I13_1C", ""), "0.00");
  EXPECT_EQ(reg.value("USAPADRAO", ""), "N");

  // opened again, the page shows what was saved
  t.send("e", {kCpf, "Enter"});
  ASSERT_TRUE(t.waitFor("e", "CPF:111.444.777-35 - ANA TESTE")) << t.capture("e");
  t.send("e", {"M-b"});
  ASSERT_TRUE(t.waitFor("e", "Espólio - partilha")) << t.capture("e");
  t.send("e", {"Down", "Down", "Down", "Down", "Down", "Down", "Enter"});
  ASSERT_TRUE(t.waitFor("e", "JOSE INVENTARIANTE")) << t.capture("e");
  const std::string page = t.capture("e");
  for (const char* shown : {"390.533.447-05", "10/06/2021", "11.222.333/0001-81", "CARTORIO UM"})
    EXPECT_NE(page.find(shown), std::string::npos) << shown << "\n" << page;
  t.send("e", {"Escape"});
}

}  // namespace
}  // namespace tx::shell::testing
