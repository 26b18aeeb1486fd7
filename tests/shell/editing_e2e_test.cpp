// A return edited in a real terminal (tmux): opened, saved with Alt+W, the program killed,
// reopened on the same terminal with the recovery, ended with Alt+T; read back with dbfread.
#include <signal.h>

#include <fstream>

#include "tmux_session.h"

namespace tx::shell::testing {
namespace {

const char* kCpf = "11144477735";

class EditingRun : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tx-edit-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    xdg = root + "/dados";
    prog = xdg + "/tx2022/";
    fs::create_directories(prog);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  std::vector<std::string> env() const {
    return {"XDG_DATA_HOME=" + xdg, "HOME=" + root, "-u TERMINAL", "-u DTX2022", "-u TX_DATA_DIR"};
  }
  // The process of our program (the binary started with this test's data home), 0 when none.
  pid_t programPid() const {
    for (const auto& e : fs::directory_iterator("/proc")) {
      const std::string name = e.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream cmd(e.path() / "cmdline", std::ios::binary), envf(e.path() / "environ", std::ios::binary);
      std::string c((std::istreambuf_iterator<char>(cmd)), {}), v((std::istreambuf_iterator<char>(envf)), {});
      if (c.rfind(std::string(TX2022_BINARY) + '\0', 0) == 0 && v.find("XDG_DATA_HOME=" + xdg + '\0') != std::string::npos)
        return pid_t(std::stoi(name));
    }
    return 0;
  }
  std::vector<nlohmann::json> rowsOf(const std::string& table) {
    std::vector<nlohmann::json> out;
    for (const auto& r : dbfRecords(prog + table + ".DBF"))
      if (r.value("CPF", "") == kCpf) out.push_back(r);
    return out;
  }

  std::string root, xdg, prog;
};

TEST_F(EditingRun, SavedKilledReopenedRecoveredAndEnded) {
  // the taxpayer with an income and an asset, written by the batch load
  const std::string file = root + "/ret.json";
  std::ofstream(file) << R"({"format":"tx2022-return/1","CPF":"11144477735","tables":{)"
                      << R"("IMP09":[{"NOMECONTR":"ANA TESTE"}],)"
                      << R"("IMP02":[{"I1_1":"J","I1_11":"S","I1_2":"EMPRESA","I1_3":"11222333000181","I1_4":50000}],)"
                      << R"("IMP04":[{"I7_0":10,"I7_1":1,"I7_2":"CASA","I7_4":250000,"GRPO":"01","CODB":"11"}]}})";
  auto load = tx::testing::runProgram({TX2022_BINARY, "load", file, "--program-dir", prog, "--terminal", "07"}, true);
  ASSERT_EQ(load.status, 0) << load.out;

  TmuxSession t;
  t.start("e", root, env(), {TX2022_BINARY, "7"});
  ASSERT_TRUE(t.waitFor("e", "Cópia de Segurança")) << t.capture("e");
  t.send("e", {"M-i"});
  ASSERT_TRUE(t.waitFor("e", "F1=Nome F2=CPF")) << t.capture("e");
  t.send("e", {kCpf, "Enter"});
  ASSERT_TRUE(t.waitFor("e", "CPF:111.444.777-35 - ANA TESTE")) << t.capture("e");
  t.send("e", {"M-w"});
  // the intermediate save keeps the return open here
  bool saved = false;
  for (int i = 0; i < 100 && !saved; ++i) {
    auto reg = rowsOf("IMP0922");
    saved = reg.size() == 1 && reg[0].value("TEM_USO", "") != "" && reg[0].value("NUSUAT", "") == "07" &&
            rowsOf("IMP0122").size() == 1 && rowsOf("IMP0122")[0].value("I13_40", "") == "250000.00";
    if (!saved) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(saved) << t.capture("e");
  pid_t pid = programPid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  int status = 0;
  ASSERT_TRUE(t.ended("e", &status));

  // the same terminal again: the return left open here is offered for recovery
  t.start("f", root, env(), {TX2022_BINARY, "7"});
  ASSERT_TRUE(t.waitFor("f", "Cópia de Segurança")) << t.capture("f");
  t.send("f", {"M-i"});
  ASSERT_TRUE(t.waitFor("f", "F1=Nome F2=CPF")) << t.capture("f");
  t.send("f", {kCpf, "Enter"});
  ASSERT_TRUE(t.waitFor("f", "Deseja recuperar as últimas informações trabalhadas?")) << t.capture("f");
  t.send("f", {"S"});
  ASSERT_TRUE(t.waitFor("f", "CPF:111.444.777-35 - ANA TESTE")) << t.capture("f");
  t.send("f", {"M-t"});
  ASSERT_TRUE(t.waitFor("f", "F1=Nome F2=CPF")) << t.capture("f");
  t.send("f", {"Escape"});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  t.send("f", {"M-t"});
  ASSERT_TRUE(t.waitFor("f", "Confirma saída do programa?")) << t.capture("f");
  t.send("f", {"S"});
  ASSERT_TRUE(t.ended("f", &status)) << t.capture("f");
  EXPECT_EQ(status, 0);

  // one copy of each record, the return free again
  auto reg = rowsOf("IMP0922");
  ASSERT_EQ(reg.size(), 1u);
  EXPECT_EQ(reg[0].value("NUSUAT", "?"), "");
  auto income = rowsOf("IMP0222");
  ASSERT_EQ(income.size(), 1u);
  EXPECT_EQ(income[0].value("I1_2", ""), "EMPRESA");
  EXPECT_EQ(income[0].value("I1_3", ""), "11.222.333/0001-81");
  auto assets = rowsOf("IMP0422");
  ASSERT_EQ(assets.size(), 1u);
  EXPECT_EQ(assets[0].value("I7_2", ""), "CASA");
  EXPECT_EQ(rowsOf("IMP0122").size(), 1u);
  EXPECT_EQ(dbfRecords(prog + "USOLOG.DBF").size(), 1u);
}

}  // namespace
}  // namespace tx::shell::testing
