// The program in a real terminal (tmux): fresh program folder, menu bar, exit, a second instance.
#include "tmux_session.h"

namespace tx::shell::testing {
namespace {

class TerminalRun : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tx-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    xdg = root + "/dados";
    fs::create_directories(xdg);
    prog = xdg + "/tx2022/";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  std::vector<std::string> env() const {
    return {"XDG_DATA_HOME=" + xdg, "HOME=" + root, "-u TERMINAL", "-u DTX2022", "-u TX_DATA_DIR"};
  }
  void start(TmuxSession& t, const std::string& name) { t.start(name, root, env(), {TX2022_BINARY, "7"}); }
  // Waits until the session's screen no longer shows the text.
  static bool gone(TmuxSession& t, const std::string& text, const std::string& session = "r") {
    for (int i = 0; i < 100; ++i) {
      if (t.capture(session).find(text) == std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  std::string root, xdg, prog;
};

TEST_F(TerminalRun, FreshFolderMenuBarExitNoThenYes) {
  TmuxSession t;
  start(t, "a");
  ASSERT_TRUE(t.waitFor("a", "Cópia de Segurança")) << t.capture("a");
  std::string screen = t.capture("a");
  for (const char* text : {"Declaração", "Opções", "Selecão", "Impressão", "Envia p/ IRPF", "Fim"})
    EXPECT_NE(screen.find(text), std::string::npos) << text;
  EXPECT_TRUE(fs::exists(prog + "CONFIG.DBF"));  // the default program folder was made

  t.send("a", {"M-t"});
  ASSERT_TRUE(t.waitFor("a", "Confirma saída do programa?")) << t.capture("a");
  t.send("a", {"N"});
  ASSERT_TRUE(t.waitFor("a", "Cópia de Segurança"));
  int status = -1;
  EXPECT_FALSE(t.ended("a", &status, 1));
  EXPECT_EQ(configOf(prog, "07").value("NOMEAG", "?"), "");

  t.send("a", {"M-t"});
  ASSERT_TRUE(t.waitFor("a", "Confirma saída do programa?")) << t.capture("a");
  t.send("a", {"S"});
  ASSERT_TRUE(t.ended("a", &status)) << t.capture("a") << t.panes();
  EXPECT_EQ(status, 0);
  auto config = configOf(prog, "07");
  EXPECT_EQ(config.value("NOMEAG", ""), "USUARIO DO TERMINAL 07");
  EXPECT_EQ(config.value("ROTADOANO", ""), prog.substr(0, prog.size() - 1));
}

TEST_F(TerminalRun, SecondInstanceWithTheSameTerminalEnds) {
  TmuxSession t;
  start(t, "one");
  ASSERT_TRUE(t.waitFor("one", "Cópia de Segurança")) << t.capture("one");
  start(t, "two");
  ASSERT_TRUE(t.waitFor("two", "O programa TX2022 no terminal 07 está em uso")) << t.capture("two");
  t.send("two", {"Enter"});
  int status = -1;
  ASSERT_TRUE(t.ended("two", &status)) << t.capture("two");
  EXPECT_NE(status, 0);
  // The first one goes on and ends normally.
  EXPECT_FALSE(t.ended("one", &status, 1));
  t.send("one", {"M-t"});
  ASSERT_TRUE(t.waitFor("one", "Confirma saída do programa?"));
  t.send("one", {"S"});
  ASSERT_TRUE(t.ended("one", &status));
  EXPECT_EQ(status, 0);
}

TEST_F(TerminalRun, RegisterANewTaxpayerByCpfAndFindItByName) {
  TmuxSession t;
  start(t, "r");
  ASSERT_TRUE(t.waitFor("r", "Cópia de Segurança")) << t.capture("r");
  // Alt+I: the register; a CPF in no folder is offered for registering.
  t.send("r", {"M-i"});
  ASSERT_TRUE(t.waitFor("r", "F1=Nome F2=CPF")) << t.capture("r");
  t.send("r", {"11144477735", "Enter"});
  ASSERT_TRUE(t.waitFor("r", "em nenhuma das Pastas indicadas. Inclui?")) << t.capture("r");
  t.send("r", {"S"});
  ASSERT_TRUE(t.waitFor("r", "Nome do Contribuinte:")) << t.capture("r");
  t.send("r", {"maria teste", "Enter"});
  ASSERT_TRUE(t.waitFor("r", "(opção 11 do menu)")) << t.capture("r");  // editing comes later
  t.send("r", {"Enter"});
  ASSERT_TRUE(t.waitFor("r", "F1=Nome F2=CPF")) << t.capture("r");
  t.send("r", {"Escape"});
  ASSERT_TRUE(gone(t, "F1=Nome F2=CPF")) << t.capture("r");
  // Again, now by name: an empty CPF, part of the name, the short list, Enter.
  t.send("r", {"M-i"});
  ASSERT_TRUE(t.waitFor("r", "F1=Nome F2=CPF")) << t.capture("r");
  t.send("r", {"Enter", "MARIA", "Enter"});
  ASSERT_TRUE(t.waitFor("r", "MARIA TESTE")) << t.capture("r");
  t.send("r", {"Enter"});
  ASSERT_TRUE(t.waitFor("r", "(opção 11 do menu)")) << t.capture("r");
  t.send("r", {"Enter"});
  ASSERT_TRUE(t.waitFor("r", "F1=Nome F2=CPF")) << t.capture("r");
  t.send("r", {"Escape"});
  ASSERT_TRUE(gone(t, "F1=Nome F2=CPF")) << t.capture("r");
  t.send("r", {"M-t"});
  ASSERT_TRUE(t.waitFor("r", "Confirma saída do programa?")) << t.capture("r");
  t.send("r", {"S"});
  int status = -1;
  ASSERT_TRUE(t.ended("r", &status)) << t.capture("r");
  EXPECT_EQ(status, 0);
  // The data folder is the program folder at first: its register holds the new taxpayer.
  auto reg = dbfRecords(prog + "IMP0922.DBF");
  ASSERT_EQ(reg.size(), 1u);
  EXPECT_EQ(reg[0].value("CPF", ""), "11144477735");
  EXPECT_EQ(reg[0].value("NOMECONTR", ""), "MARIA TESTE");
  EXPECT_EQ(reg[0].value("ESTATUS", ""), "2");
  EXPECT_EQ(configOf(prog, "07").value("ULT_CPF", ""), "11144477735");
}

}  // namespace
}  // namespace tx::shell::testing
