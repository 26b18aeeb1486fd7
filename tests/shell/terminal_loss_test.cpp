// The real program and its terminal: a terminal that disappears ends it (locks released, the
// terminal number free again), bad terminal numbers and terminals that cannot show the screen
// are refused before anything starts.
#include "program_home.h"
#include "pty_run.h"
#include "shell_fixture.h"

namespace tx::shell::testing {
namespace {

class TerminalLoss : public ProgramHome {
 protected:
  std::vector<std::string> env(const std::string& term = "xterm-256color") const { return ProgramHome::env(term); }
};

// The menu bar is up: start-up is over and the terminal's tables are held.
const char* const kMenuUp = "Segurança";

class HangUp : public TerminalLoss, public ::testing::WithParamInterface<bool> {};

TEST_P(HangUp, EndsTheProgramAndFreesTheTerminalNumber) {
  const bool ignored = GetParam();
  for (int round = 1; round <= 2; ++round) {
    PtyRun run;
    ASSERT_TRUE(run.start({TX2022_BINARY, "7"}, root, env(), ignored));
    ASSERT_TRUE(run.waitFor(kMenuUp)) << "round " << round << ": " << run.output();
    // The second round would say "em uso" if the first program had stayed behind.
    EXPECT_EQ(run.output().find("em uso"), std::string::npos);
    run.closeTerminal();
    ASSERT_TRUE(run.ended()) << "still running after its terminal went away (round " << round
                             << ")";
    EXPECT_FALSE(run.killedBySignal());
    EXPECT_EQ(run.status(), screen::kHangUpStatus);
    EXPECT_NE(kill(run.pid(), 0), 0);  // reaped: nothing of it is left
  }
  // The terminal's record is intact after two hang-ups.
  EXPECT_EQ(configOf(prog, "07").value("NRO_TERM", ""), "07");
}

INSTANTIATE_TEST_SUITE_P(SignalIgnoredOrNot, HangUp, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "HangUpIgnored" : "HangUpSignalled";
                         });

TEST_F(TerminalLoss, ASmallWindowIsAskedToGrowAndTheScreenFollowsWhenItDoes) {
  PtyRun run;
  ASSERT_TRUE(run.start({TX2022_BINARY, "7"}, root, env(), false, 24, 80));
  // The xterm window-size request for the full picture, then the message while nothing changes.
  ASSERT_TRUE(run.waitFor("\x1b[8;27;80t")) << run.output();
  ASSERT_TRUE(run.waitFor("pelo menos 25 linhas e 80 colunas")) << run.output();
  run.resize(27, 80);  // the terminal did as asked
  ASSERT_TRUE(run.waitFor(kMenuUp)) << run.output();
  run.closeTerminal();
  ASSERT_TRUE(run.ended());
  EXPECT_EQ(run.status(), screen::kHangUpStatus);
}

TEST_F(TerminalLoss, TerminalNumbersOutsideZeroToNinetyNineAreRefused) {
  struct Case {
    std::vector<std::string> argv;
    std::vector<std::string> env;
  } cases[] = {
      {{TX2022_BINARY, "123"}, {}},
      {{TX2022_BINARY, "ab"}, {}},
      {{TX2022_BINARY, "5x"}, {}},
      {{TX2022_BINARY, "7"}, {"TERMINAL=x7"}},
  };
  for (const Case& c : cases) {
    PtyRun run;
    std::vector<std::string> e = env();
    for (const auto& x : c.env) e.push_back(x);
    ASSERT_TRUE(run.start(c.argv, root, e));
    ASSERT_TRUE(run.ended()) << c.argv.back();
    EXPECT_EQ(run.status(), 2) << c.argv.back();
    EXPECT_NE(run.output().find("não é um número de 00 a 99"), std::string::npos) << run.output();
    EXPECT_NE(run.output().find("Uso: tx2022 [terminal]"), std::string::npos) << run.output();
  }
  EXPECT_FALSE(fs::exists(prog));  // nothing was started
  // Two digits, one digit and blanks around them are numbers.
  PtyRun ok;
  ASSERT_TRUE(ok.start({TX2022_BINARY, " 7"}, root, env()));
  ASSERT_TRUE(ok.waitFor(kMenuUp)) << ok.output();
  EXPECT_NE(ok.output().find("TERMINAL 07"), std::string::npos);  // the banner's operator name
}

TEST_F(TerminalLoss, TerminalsThatCannotPlaceTheCursorAreRefused) {
  for (const char* term : {"dumb", "nao-existe"}) {
    PtyRun run;
    ASSERT_TRUE(run.start({TX2022_BINARY, "7"}, root, env(term)));
    ASSERT_TRUE(run.ended()) << term;
    EXPECT_EQ(run.status(), 1) << term;
    EXPECT_NE(run.output().find(std::string("o terminal \"") + term + "\" não é conhecido"),
              std::string::npos)
        << run.output();
  }
  EXPECT_FALSE(fs::exists(prog));
}

}  // namespace
}  // namespace tx::shell::testing
