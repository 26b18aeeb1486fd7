// Start-up steps on real tables: the backup reminder, the stored corrections of DEFINE.
#include "shell_fixture.h"

namespace tx::shell::testing {
namespace {

using screen::Event;
namespace key = screen::key;

using StartupSequence = ShellTest;

TEST_F(StartupSequence, BackupReminderOnTheThreeDates) {
  openConfig();
  const Date last = *Date::ymd(2022, 5, 17);
  struct Case {
    Date today;
    bool asked;
    const char* interval;
  } cases[] = {
      {*Date::ymd(2022, 5, 20), true, " Não - Avise novamente em 2 dias. "},  // filing month: every 2 days
      {*Date::ymd(2022, 4, 20), false, ""},                                   // 3 days, every 5 days
      {*Date::ymd(2022, 7, 1), false, ""},                                    // second half: never
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.today.shown());
    clockNow->set(k.today);
    drv.shots.clear();
    ProgramState& s = programState();
    s.ULTBACK = k.today == *Date::ymd(2022, 4, 20) ? *Date::ymd(2022, 4, 17) : last;
    s.NDIASEM = int(k.today - s.ULTBACK);
    if (k.asked) drv.keys({Event('N')});
    backupReminder();
    EXPECT_TRUE(drv.script.empty());
    EXPECT_EQ(drv.shots.size(), k.asked ? 1u : 0u);
    if (!k.asked) continue;
    EXPECT_TRUE(shows(drv.shots[0], " Atenção   3 dias sem fazer o Backup completo."));
    EXPECT_TRUE(shows(drv.shots[0], " Sim - Faça o Backup agora. "));
    EXPECT_TRUE(shows(drv.shots[0], k.interval));
    // "Não" postpones it: today counts as the last backup.
    EXPECT_EQ(s.ULTBACK, k.today);
    EXPECT_EQ(configOf(prog, "07").value("ULTBACK", ""), k.today.stored());
  }
}

TEST_F(StartupSequence, BackupNowExplainsAndRunsTheBackupCommand) {
  openConfig();
  clockNow->set(*Date::ymd(2022, 5, 20));
  programState().ULTBACK = *Date::ymd(2022, 5, 10);
  programState().NDIASEM = 10;
  drv.keys({Event('S'), Event(key::Enter), Event(key::Enter)});
  backupReminder();
  EXPECT_TRUE(drv.script.empty());
  ASSERT_EQ(drv.shots.size(), 3u);
  EXPECT_TRUE(shows(drv.shots[1], "Deve ser informado a seguir a letra do PenDrive"));
  EXPECT_TRUE(shows(drv.shots[2], "(opção 71 do menu)"));
  EXPECT_EQ(programState().ULTBACK, *Date::ymd(2022, 5, 10));  // no backup was made
}

TEST_F(StartupSequence, OldDueDatesAndDollarAreCorrectedAtStart) {
  setenv("DTX2022", prog.c_str(), 1);
  unsetenv("TERMINAL");
  struct Case {
    Date vcto1;
    const char* dollar;
    const char* wantVcto1;
    const char* wantVcto8;
    const char* wantDollar;
  } cases[] = {
      {*Date::ymd(2022, 4, 29), "4.0301", "20220531", "20221230", "5.5799"},
      {*Date::ymd(2022, 4, 28), "4.1000", "20220428", "", "4.1000"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.wantVcto1);
    fs::remove(prog + "DEFINE.DBF");
    ASSERT_TRUE(ABERTURA(43));
    Table* t = selectArea(43);
    t->goTop();
    ASSERT_FALSE(t->eof());
    ASSERT_TRUE(REC_LOCK(5));
    ASSERT_TRUE(t->put("VCTO1", k.vcto1));
    ASSERT_TRUE(t->put("VCTO8", Date()));
    ASSERT_TRUE(t->put("VAL_DOLAR", *Decimal::parse(k.dollar)));
    ASSERT_TRUE(t->unlock());
    workAreas().closeAll();
    resetProgramState();
    drv.keys({Event(key::altLetter(U'T')), Event('S')});
    ASSERT_EQ(runProgram(std::string("7")), 0);
    auto rows = dbfRecords(prog + "DEFINE.DBF");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value("VCTO1", ""), k.wantVcto1);
    EXPECT_EQ(rows[0].value("VCTO8", ""), k.wantVcto8);
    EXPECT_EQ(rows[0].value("VAL_DOLAR", ""), k.wantDollar);
    EXPECT_EQ(programState().NVALDOLAR, *Decimal::parse(k.wantDollar));
    EXPECT_EQ(programState().BOL_BANCO, 341);
  }
}

TEST_F(StartupSequence, TerminalPromptOffersTheEnvironmentsNumber) {
  struct Case {
    const char* equip;
    const char* typed;
    const char* shown;
    const char* result;
  } cases[] = {
      {"5", "", "JOAO Confirme o nro. do terminal.", "05"},
      {nullptr, "12", "JOAO Informe o nro. do terminal.", "12"},
      {"0", "3", "JOAO Informe o nro. do terminal.", "03"},
  };
  setenv("USUAR", "JOAO", 1);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.shown);
    if (k.equip) setenv("EQUIP", k.equip, 1);
    else unsetenv("EQUIP");
    drv.shots.clear();
    if (*k.typed) drv.keys({Event(key::Home)}).type(k.typed);
    drv.keys({Event(key::Enter)});
    EXPECT_EQ(QUAL_USUR(), k.result);
    ASSERT_FALSE(drv.shots.empty());
    EXPECT_TRUE(shows(drv.shots[0], k.shown));
    EXPECT_TRUE(shows(drv.shots[0], "Terminal"));
  }
  unsetenv("USUAR");
  unsetenv("EQUIP");
}

TEST_F(StartupSequence, TerminarLeavesWithoutAskingAndWritesConfig) {
  openConfig();
  programState().NOMEAG = "MARIA";
  programState().XDRIVE = "E";
  MENUSELECT(18);
  EXPECT_TRUE(drv.shots.empty());
  EXPECT_TRUE(programState().LSAI);
  auto c = configOf(prog, "07");
  EXPECT_EQ(c.value("NOMEAG", ""), "MARIA");
  EXPECT_EQ(c.value("XDRIVE", ""), "E");
  EXPECT_EQ(c.value("ROTADOANO", ""), data.substr(0, data.size() - 1));
}

}  // namespace
}  // namespace tx::shell::testing
