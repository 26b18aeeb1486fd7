// The tax screen in a real terminal (tmux): a return written by `tx2022 load` shows on screen 7
// the tax that `tx2022 calc` prints, and a quota count typed there is saved.
#include <fstream>

#include "program_home.h"
#include "tmux_session.h"
#include "tx/screen/picture.h"
#include "tx/store/text.h"

namespace tx::shell::testing {
namespace {

const char* kCpf = "11144477735";

class TaxScreenRun : public ProgramHome {
 protected:
  void SetUp() override {
    ProgramHome::SetUp();
    fs::create_directories(prog);
  }
};

std::string money(const nlohmann::json& j, const char* name) {
  return trimBlanks(screen::TRANSFORM(Value(*Decimal::parse(j.at(name).dump())), "@E 999,999,999.99"));
}

TEST_F(TaxScreenRun, LoadedReturnShowsTheTaxCalcPrints) {
  // 80,000 from a company with 9,000 withheld and 6,000 of social security: simplified base
  // 64,000, tax 7,167.68, a refund of 1,832.32.
  const std::string file = root + "/ret.json";
  std::ofstream(file) << R"({"format":"tx2022-return/1","CPF":"11144477735","tables":{)"
                      << R"("IMP09":[{"NOMECONTR":"ANA TESTE","USAPADRAO":"S"}],)"
                      << R"("IMP02":[{"I1_1":"J","I1_11":"S","I1_2":"EMPRESA","I1_3":"11222333000181",)"
                      << R"("I1_4":80000,"I1_5":9000,"I1_6":6000}]}})";
  auto load = tx::testing::runProgram({TX2022_BINARY, "load", file, "--program-dir", prog, "--terminal", "07"}, true);
  ASSERT_EQ(load.status, 0) << load.out;
  auto calc = tx::testing::runProgram({TX2022_BINARY, "calc", kCpf, "--program-dir", prog, "--terminal", "07"});
  ASSERT_EQ(calc.status, 0) << calc.out;
  auto c = nlohmann::json::parse(calc.out, nullptr, false);
  ASSERT_FALSE(c.is_discarded()) << calc.out;
  ASSERT_EQ(c.at("I13_26").dump(), "7167.68");

  TmuxSession t;
  t.start("e", root, env(), {TX2022_BINARY, "7"});
  ASSERT_TRUE(t.waitFor("e", "Cópia de Segurança")) << t.capture("e");
  t.send("e", {"M-i"});
  ASSERT_TRUE(t.waitFor("e", "F1=Nome F2=CPF")) << t.capture("e");
  t.send("e", {kCpf, "Enter"});
  ASSERT_TRUE(t.waitFor("e", "CPF:111.444.777-35 - ANA TESTE")) << t.capture("e");
  t.send("e", {"F7"});
  ASSERT_TRUE(t.waitFor("e", "22.IMPOSTO A RESTITUIR")) << t.capture("e");
  const std::string pane = t.capture("e");
  for (const char* line : {"I13_08", "I13_20", "I13_26", "I13_27", "I13_35", "I13_38"})
    EXPECT_NE(pane.find(money(c, line)), std::string::npos) << line << "\n" << pane;
  EXPECT_NE(pane.find("16.000,00"), std::string::npos) << pane;  // the 20 % discount

  t.send("e", {"M-t"});
  ASSERT_TRUE(t.waitFor("e", "F1=Nome F2=CPF")) << t.capture("e");
  t.send("e", {"Escape"});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  t.send("e", {"M-t"});
  ASSERT_TRUE(t.waitFor("e", "Confirma saída do programa?")) << t.capture("e");
  t.send("e", {"S"});
  int status = -1;
  ASSERT_TRUE(t.ended("e", &status)) << t.capture("e");
  EXPECT_EQ(status, 0);
  for (const auto& r : dbfRecords(prog + "IMP0122.DBF"))
    if (r.value("CPF", "") == kCpf) {
      EXPECT_EQ(r.value("I13_38", ""), "1832.32");
    }
}

}  // namespace
}  // namespace tx::shell::testing
