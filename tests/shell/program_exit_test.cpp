// The whole program on a headless screen: start-up on a fresh folder, Alt+T answered "N" then "S".
#include "shell_fixture.h"

namespace tx::shell::testing {
namespace {

using screen::Event;
namespace key = screen::key;

using ProgramExit = ShellTest;

TEST_F(ProgramExit, NoStaysInTheMenuYesEndsWithConfigWritten) {
  setenv("DTX2022", prog.c_str(), 1);
  unsetenv("TERMINAL");
  resetProgramState();
  const char* ask = "Confirma saída do programa?";
  drv.keys({Event(key::altLetter(U'T')), Event('N'), Event(key::altLetter(U'T'))});
  nlohmann::json beforeYes;
  bool askedAgain = false;
  drv.source = [&](const screen::Surface& sf, const screen::Cursor&) -> std::optional<Event> {
    if (askedAgain) return std::nullopt;
    askedAgain = shows(sf, ask);
    beforeYes = configOf(prog, "07");
    return Event('S');
  };
  EXPECT_EQ(runProgram(std::string("7")), 0);
  EXPECT_TRUE(askedAgain);
  // The first answer "N" left the menu running: the bar was on screen between the questions.
  ASSERT_GE(drv.shots.size(), 3u);
  EXPECT_TRUE(shows(drv.shots[0], "Declaração"));
  EXPECT_TRUE(shows(drv.shots[1], ask));
  EXPECT_TRUE(shows(drv.shots[2], "Cópia de Segurança"));
  EXPECT_FALSE(shows(drv.shots[2], ask));
  EXPECT_EQ(shotsShowing(ask), 2);
  // CONFIG is written only once the exit is confirmed.
  EXPECT_EQ(beforeYes.value("NOMEAG", "?"), "");
  auto config = configOf(prog, "07");
  EXPECT_EQ(config.value("NOMEAG", ""), "USUARIO DO TERMINAL 07");
  EXPECT_EQ(config.value("ROTADOANO", ""), prog.substr(0, prog.size() - 1));
  EXPECT_TRUE(programState().LSAI);
  EXPECT_TRUE(workAreas().openAreas().empty());
  // The data folder is the selected one of the terminal's list, its case kept.
  auto list = dbfRecords(prog + "DIRET07.DBF");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].value("DIRETOR", ""), prog.substr(0, prog.size() - 1));
  EXPECT_EQ(list[0].value("SELEC", ""), "S");
}

TEST_F(ProgramExit, EscOnTheMainScreenAsksAndAltIOpensTheRegister) {
  setenv("DTX2022", prog.c_str(), 1);
  unsetenv("TERMINAL");
  resetProgramState();
  drv.keys({Event(key::altLetter(U'I')), Event(key::Esc), Event(key::Esc), Event('N'), Event(key::Esc), Event('S')});
  EXPECT_EQ(runProgram(std::string("7")), 0);
  EXPECT_TRUE(everShown("F1=Nome F2=CPF F3=Stat"));  // the register of command 11, left with Esc
  EXPECT_TRUE(everShown("Declaração"));
  EXPECT_EQ(shotsShowing("Confirma saída do programa?"), 2);
  EXPECT_TRUE(programState().LSAI);
}

TEST_F(ProgramExit, DataFolderMissingAskedAndAnsweredNoEnds) {
  setenv("DTX2022", prog.c_str(), 1);
  unsetenv("TERMINAL");
  resetProgramState();
  // A terminal whose data folder no longer exists.
  storeContext().ARQDEF = prog;
  storeContext().NUSU = "07";
  programState().NUSU = "07";
  ASSERT_TRUE(CONFIGURA("07"));
  Table* t = selectArea(42);
  ASSERT_TRUE(REC_LOCK(5));
  ASSERT_TRUE(t->put("ROTADOANO", root + "/Sumiu"));
  ASSERT_TRUE(t->unlock());
  workAreas().closeAll();
  drv.keys({Event('N')});
  EXPECT_EQ(runProgram(std::string("7")), 0);
  EXPECT_TRUE(everShown("A Pasta " + root + "/Sumiu não foi encontrada!"));
  EXPECT_FALSE(fs::exists(prog + "DIRET07.DBF"));  // ended before the start-up check
}

}  // namespace
}  // namespace tx::shell::testing
