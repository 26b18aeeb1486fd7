// The program in a real terminal (tmux): fresh program folder, menu bar, exit, a second instance.
#include "program_home.h"
#include "tmux_session.h"

namespace tx::shell::testing {
namespace {

class TerminalRun : public ProgramHome {
 protected:
  void start(TmuxSession& t, const std::string& name) { t.start(name, root, env(), {TX2022_BINARY, "7"}); }
  // Waits until the session's screen no longer shows the text.
  static bool gone(TmuxSession& t, const std::string& text, const std::string& session = "r") {
    for (int i = 0; i < 100; ++i) {
      if (t.capture(session).find(text) == std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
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
  ASSERT_TRUE(t.waitFor("r", "CPF:111.444.777-35 - MARIA TESTE")) << t.capture("r");  // the return is open
  t.send("r", {"M-t"});
  ASSERT_TRUE(t.waitFor("r", "F1=Nome F2=CPF")) << t.capture("r");
  t.send("r", {"Escape"});
  ASSERT_TRUE(gone(t, "F1=Nome F2=CPF")) << t.capture("r");
  // Again, now by name: an empty CPF, part of the name, the short list, Enter.
  t.send("r", {"M-i"});
  ASSERT_TRUE(t.waitFor("r", "F1=Nome F2=CPF")) << t.capture("r");
  t.send("r", {"Enter", "MARIA", "Enter"});
  ASSERT_TRUE(t.waitFor("r", "MARIA TESTE")) << t.capture("r");
  t.send("r", {"Enter"});
  ASSERT_TRUE(t.waitFor("r", "CPF:111.444.777-35 - MARIA TESTE")) << t.capture("r");
  t.send("r", {"M-t"});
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

namespace tx::shell::testing {
namespace {

// The lines of a pane as tmux shows them.
std::vector<std::string> linesOf(const std::string& pane) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t p; (p = pane.find('\n', start)) != std::string::npos; start = p + 1) out.push_back(pane.substr(start, p - start));
  if (start < pane.size()) out.push_back(pane.substr(start));
  return out;
}

const char* const kBar = "Declaração  Opções  Selecão";
const char* const kBanner = "Imposto de Renda Pessoa Física";

TEST_F(TerminalRun, ASmallWindowSaysSoFollowsResizesAndLetsTheOperatorLeave) {
  TmuxSession t;
  t.start("a", root, env(), {TX2022_BINARY, "7"}, 70, 20);
  ASSERT_TRUE(t.waitFor("a", "pelo menos 25 linhas e 80 colunas")) << t.capture("a");
  EXPECT_TRUE(t.waitFor("a", "(agora tem 20 x 70)")) << t.capture("a");
  EXPECT_TRUE(t.waitFor("a", "Alt+T, Esc ou Ctrl+C: sai do programa.")) << t.capture("a");
  t.send("a", {"F10", "Enter"});  // other keys wait for a larger window
  t.resize("a", 79, 26);
  ASSERT_TRUE(t.waitFor("a", "(agora tem 26 x 79)")) << t.capture("a");  // drawn again, not stale
  EXPECT_EQ(t.capture("a").find("(agora tem 20 x 70)"), std::string::npos);
  int status = -1;
  EXPECT_FALSE(t.ended("a", &status, 1));
  t.send("a", {"Escape"});
  ASSERT_TRUE(t.ended("a", &status)) << t.capture("a");
  EXPECT_EQ(status, 0);
  // Left cleanly: the terminal number starts again at once, in a window that fits.
  t.start("b", root, env(), {TX2022_BINARY, "7"});
  ASSERT_TRUE(t.waitFor("b", kBar)) << t.capture("b");
  EXPECT_EQ(t.capture("b").find("em uso"), std::string::npos);
  for (const char* leave : {"C-c", "M-t"}) {
    t.start(std::string("c") + leave, root, env(), {TX2022_BINARY, "8"}, 80, 24);
    ASSERT_TRUE(t.waitFor(std::string("c") + leave, "(agora tem 24 x 80)")) << leave;
    t.send(std::string("c") + leave, {leave});
    ASSERT_TRUE(t.ended(std::string("c") + leave, &status)) << leave;
    EXPECT_EQ(status, 0) << leave;
  }
}

TEST_F(TerminalRun, In80x25TheBarsGiveWayToTheGrid) {
  TmuxSession t;
  t.start("a", root, env(), {TX2022_BINARY, "7"}, 80, 25);
  ASSERT_TRUE(t.waitFor("a", kBanner)) << t.capture("a");
  // The grid fills the 25 rows: the banner's row is where the grid puts it, no bar, no status.
  auto lines = linesOf(t.capture("a"));
  ASSERT_GE(lines.size(), 25u);
  EXPECT_NE(lines[11].find(kBanner), std::string::npos) << t.capture("a");
  EXPECT_EQ(lines[0].find("Opções"), std::string::npos);
  EXPECT_EQ(t.capture("a").find("F10 menu"), std::string::npos);
  // F10 lays the bar over the first row while it is open.
  t.send("a", {"M-o"});
  ASSERT_TRUE(t.waitFor("a", "Local de trabalho")) << t.capture("a");
  lines = linesOf(t.capture("a"));
  EXPECT_NE(lines[0].find(kBar), std::string::npos) << t.capture("a");
  t.send("a", {"Escape", "Escape"});
  bool gone = false;
  for (int i = 0; i < 100 && !gone; ++i) {
    gone = linesOf(t.capture("a"))[0].find("Opções") == std::string::npos;
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(gone) << t.capture("a");
  EXPECT_NE(linesOf(t.capture("a"))[11].find(kBanner), std::string::npos);
  t.send("a", {"M-t"});
  ASSERT_TRUE(t.waitFor("a", "Confirma saída do programa?")) << t.capture("a");
  t.send("a", {"S"});
  int status = -1;
  ASSERT_TRUE(t.ended("a", &status)) << t.capture("a");
  EXPECT_EQ(status, 0);
}

TEST_F(TerminalRun, ALargerWindowShowsThePictureInItsMiddle) {
  TmuxSession t;
  t.start("a", root, env(), {TX2022_BINARY, "7"}, 100, 31);
  ASSERT_TRUE(t.waitFor("a", kBar)) << t.capture("a");
  auto lines = linesOf(t.capture("a"));
  // 27 rows in 31 leave two above; 80 columns in 100 leave ten on the left.
  ASSERT_GE(lines.size(), 30u);
  EXPECT_EQ(lines[2].find(kBar), 12u) << t.capture("a");
  EXPECT_EQ(lines[14].find(kBanner) != std::string::npos, true) << t.capture("a");
  EXPECT_EQ(lines[0].find_first_not_of(' '), std::string::npos);
  t.send("a", {"M-t"});
  ASSERT_TRUE(t.waitFor("a", "Confirma saída do programa?"));
  t.send("a", {"S"});
  int status = -1;
  ASSERT_TRUE(t.ended("a", &status));
}

TEST_F(TerminalRun, TwoEscapesSentTogetherAreTwoKeys) {
  TmuxSession t;
  start(t, "a");
  ASSERT_TRUE(t.waitFor("a", kBar)) << t.capture("a");
  // Esc asks to leave, the second Esc says no, and Alt+O (Esc and the letter together) opens
  // the Opções menu: all in one write to the terminal.
  t.send("a", {"Escape", "Escape", "M-o"});
  ASSERT_TRUE(t.waitFor("a", "Local de trabalho")) << t.capture("a");
  EXPECT_EQ(t.capture("a").find("Confirma saída do programa?"), std::string::npos);
  t.send("a", {"Escape", "Escape", "M-t"});
  ASSERT_TRUE(t.waitFor("a", "Confirma saída do programa?")) << t.capture("a");
  t.send("a", {"S"});
  int status = -1;
  ASSERT_TRUE(t.ended("a", &status));
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace tx::shell::testing
