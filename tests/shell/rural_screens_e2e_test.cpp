// The rural screens in a real terminal (tmux): a month's receipts typed on the receipts-and-
// expenses screen are saved into the activity record, read back by dbfread.
#include <fstream>

#include "program_home.h"
#include "tmux_session.h"

namespace tx::shell::testing {
namespace {

const char* kCpf = "11144477735";

class RuralScreensRun : public ProgramHome {
 protected:
  void SetUp() override {
    ProgramHome::SetUp();
    fs::create_directories(prog);
  }
};

TEST_F(RuralScreensRun, ReceiptsTypedOnScreen13AreSaved) {
  const std::string file = root + "/ret.json";
  std::ofstream(file) << R"({"format":"tx2022-return/1","CPF":"11144477735","tables":{)"
                      << R"("IMP09":[{"NOMECONTR":"ANA LAVRADORA","TEMRURAL":"S","ATV_BRASIL":"S"}],)"
                      << R"("IMP16":[{"ATV_BRASIL":"S","I2R_00":1,"I2R_01":"SITIO BOA VISTA","I2R_04":"100"}]}})";
  auto load = tx::testing::runProgram({TX2022_BINARY, "load", file, "--program-dir", prog, "--terminal", "07"}, true);
  ASSERT_EQ(load.status, 0) << load.out;

  TmuxSession t;
  t.start("r", root, env(), {TX2022_BINARY, "7"});
  ASSERT_TRUE(t.waitFor("r", "Cópia de Segurança")) << t.capture("r");
  t.send("r", {"M-i"});
  ASSERT_TRUE(t.waitFor("r", "F1=Nome F2=CPF")) << t.capture("r");
  t.send("r", {kCpf, "Enter"});
  ASSERT_TRUE(t.waitFor("r", "CPF:111.444.777-35 - ANA LAVRADORA")) << t.capture("r");
  t.send("r", {"F12"});
  ASSERT_TRUE(t.waitFor("r", "SITIO BOA VISTA")) << t.capture("r");
  t.send("r", {"Tab"});
  ASSERT_TRUE(t.waitFor("r", "RECEITAS E DESPESAS")) << t.capture("r");
  t.send("r", {"1500", "Enter"});
  ASSERT_TRUE(t.waitFor("r", "1.500,00")) << t.capture("r");
  t.send("r", {"M-t"});
  ASSERT_TRUE(t.waitFor("r", "F1=Nome F2=CPF")) << t.capture("r");
  t.send("r", {"Escape"});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  t.send("r", {"M-t"});
  ASSERT_TRUE(t.waitFor("r", "Confirma saída do programa?")) << t.capture("r");
  t.send("r", {"S"});
  int status = -1;
  ASSERT_TRUE(t.ended("r", &status)) << t.capture("r");
  EXPECT_EQ(status, 0);
  bool found = false;
  for (const auto& r : dbfRecords(prog + "IMP1522.DBF"))
    if (r.value("CPF", "") == kCpf && r.value("ATV_BRASIL", "") == "S") {
      found = true;
      EXPECT_EQ(r.value("I3_01OR", ""), "1500.00");
    }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace tx::shell::testing
