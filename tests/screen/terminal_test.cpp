// End to end in a real terminal: the demo program in tmux, driven by keys, read back from the pane.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "run_program.h"

namespace {

// Runs a program (no shell) and returns its standard output; status in *rc.
std::string run(const std::vector<std::string>& argv, int* rc = nullptr) {
  tx::testing::ProgramRun r = tx::testing::runProgram(argv);
  if (rc) *rc = r.status;
  return r.out;
}

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int rc = 0;
    run({"tmux", "-V"}, &rc);
    if (rc != 0) GTEST_SKIP() << "tmux is not installed";
    socket = "tx-screen-test-" + std::to_string(getpid());
    run({"tmux", "-L", socket, "-u", "-f", "/dev/null", "new-session", "-d", "-x", "100", "-y", "30", TX_SCREEN_DEMO}, &rc);
    ASSERT_EQ(rc, 0);
    started = true;
    run({"tmux", "-L", socket, "set", "-g", "set-clipboard", "on"});
  }
  void TearDown() override {
    if (started) run({"tmux", "-L", socket, "kill-server"});
  }
  std::string pane() { return run({"tmux", "-L", socket, "capture-pane", "-p"}); }
  void keys(std::initializer_list<const char*> ks) {
    for (const char* k : ks) run({"tmux", "-L", socket, "send-keys", k});
  }
  void text(const std::string& t) { run({"tmux", "-L", socket, "send-keys", "-l", t}); }
  // Waits until the pane shows the text (generous limit: the machine may be busy).
  bool waitFor(const std::string& t, int seconds = 30) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (pane().find(t) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  bool sessionGone(int seconds = 30) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      int rc = 0;
      run({"tmux", "-L", socket, "has-session"}, &rc);
      if (rc != 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  std::string socket;
  bool started = false;
};

TEST_F(TerminalTest, MenuDialogFieldsAndQuestionInARealTerminal) {
  ASSERT_TRUE(waitFor("Arquivo  Cores  Ajuda")) << pane();
  ASSERT_TRUE(waitFor("F10 abre o menu")) << pane();
  // The attribute bytes reach the terminal as its colours: the bar black on white with the hot
  // letters red (0x70, 0x74), the background bright white on blue (31).
  std::string coloured = run({"tmux", "-L", socket, "capture-pane", "-e", "-p"});
  EXPECT_NE(coloured.find("\x1b[30m\x1b[47m  \x1b[31mA\x1b[30mrquivo"), std::string::npos) << coloured;
  EXPECT_NE(coloured.find("\x1b[97m\x1b[44m    "), std::string::npos) << coloured;
  keys({"F10", "Enter"});
  ASSERT_TRUE(waitFor("Dados do contribuinte")) << pane();
  keys({"Enter"});
  ASSERT_TRUE(waitFor("CPF :")) << pane();
  text("maria");
  // Ctrl+C copies the field to the terminal's clipboard (OSC 52), which tmux keeps as a buffer.
  keys({"C-c"});
  bool copied = false;
  for (int i = 0; i < 300 && !copied; ++i) {
    copied = run({"tmux", "-L", socket, "show-buffer"}) == "MARIA";
    if (!copied) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(copied) << run({"tmux", "-L", socket, "show-buffer"});
  keys({"Enter"});
  text("12345678909");
  ASSERT_TRUE(waitFor("123.456.789-09")) << pane();
  keys({"Enter"});
  text("1234,5");
  keys({"Enter"});
  ASSERT_TRUE(waitFor("Gravado: MARIA CPF 123.456.789-09 valor       1.234,50")) << pane();
  // Alt + the hot letter opens the menu; a letter chooses; the question box answers "I" on Cancelar.
  keys({"M-a"});
  ASSERT_TRUE(waitFor("Pergunta")) << pane();
  keys({"p"});
  ASSERT_TRUE(waitFor("Confirma saída do programa?")) << pane();
  ASSERT_TRUE(waitFor("[ Cancelar ]")) << pane();
  keys({"Right", "Right", "Enter"});
  ASSERT_TRUE(waitFor("Resposta: [I]")) << pane();
  // Keys a terminal cannot always deliver arrive through their alternatives.
  keys({"C-j"});
  ASSERT_TRUE(waitFor("Tecla: Ctrl+Enter")) << pane();
  keys({"C-F1"});
  ASSERT_TRUE(waitFor("Tecla: Alt+F1")) << pane();
  keys({"M-Up"});
  ASSERT_TRUE(waitFor("Tecla: Alt+Up")) << pane();
  keys({"M-t"});
  EXPECT_TRUE(sessionGone()) << pane();
}

TEST_F(TerminalTest, SmallTerminalWaitsForAResize) {
  ASSERT_TRUE(waitFor("Arquivo  Cores  Ajuda")) << pane();
  run({"tmux", "-L", socket, "resize-window", "-x", "70", "-y", "20"});
  ASSERT_TRUE(waitFor("pelo menos 25 linhas e 80 colunas")) << pane();
  keys({"F10"});  // ignored while too small
  run({"tmux", "-L", socket, "resize-window", "-x", "100", "-y", "30"});
  ASSERT_TRUE(waitFor("Arquivo  Cores  Ajuda")) << pane();
  EXPECT_EQ(pane().find("pelo menos"), std::string::npos);
  keys({"M-t"});
  EXPECT_TRUE(sessionGone()) << pane();
}

}  // namespace
