// What an operator meets on the main screen: prompts that Esc cancels, the misspelt program
// folder, the status line, alarms at their time, the print selection box, the schema upgrade's
// notice, the main menu's shared letters and deep sub-menus, the banner after a colour change.
#include <fstream>
#include <iterator>

#include "shell_fixture.h"
#include "tx/screen/menu.h"

namespace tx::shell::testing {
namespace {

using screen::Event;
namespace key = screen::key;

using OperatorScreens = ShellTest;

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(OperatorScreens, EscInAOneFieldPromptCancelsTheCommand) {
  openConfig();
  loadConfig();
  ProgramState& s = programState();
  s.SOESTE = 5;
  s.OPTTRAN = 1;
  s.ENV_STAT = 0;
  s.OPC_TRAN = 7;
  s.NRO_VIAS = 3;
  s.NROLINHAS = 66;
  ASSERT_TRUE(writeConfig());
  const std::string config = prog + "CONFIG.DBF";
  const std::string before = bytesOf(config);
  ASSERT_FALSE(before.empty());
  struct Case {
    const char* what;
    int command, arg;
    std::vector<Event> keys;
  } cases[] = {
      {"64,1 status to send", 64, 1, {Event(key::Home), Event('2'), Event(key::Esc)}},
      {"66 status after sending",
       66,
       0,
       {Event('S'), Event(key::Home), Event('4'), Event(key::Esc)}},
      {"47 copies", 47, 1, {Event(key::Home), Event('5'), Event(key::Esc)}},
      {"54 lines per page", 54, 0, {Event(key::Home), Event('4'), Event('5'), Event(key::Esc)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    drv.shots.clear();
    for (const Event& e : c.keys) drv.script.push_back(e);
    MENUSELECT(c.command, c.arg);
    EXPECT_TRUE(drv.script.empty());
    EXPECT_FALSE(everShown("A partir de agora"));
    EXPECT_FALSE(everShown("Número esta fora dos limites"));
    EXPECT_EQ(bytesOf(config), before);
    EXPECT_EQ(s.SOESTE, 5);
    EXPECT_EQ(s.OPTTRAN, 1);
    EXPECT_EQ(s.ENV_STAT, 0);
    EXPECT_EQ(s.OPC_TRAN, 7);
    EXPECT_EQ(s.NRO_VIAS, 3);
    EXPECT_EQ(s.NROLINHAS, 66);
  }
}

TEST_F(OperatorScreens, AMisspeltProgramFolderIsShownInABoxThatWaits) {
  const std::string wrong = root + "/Progama";
  const std::string xdg = root + "/xdg";
  setenv("DTX2022", wrong.c_str(), 1);
  setenv("XDG_DATA_HOME", xdg.c_str(), 1);
  unsetenv("TERMINAL");
  resetProgramState();
  const std::string warning = "<Dir> " + wrong + " não encontrado. Assumindo o padrão!";
  bool warned = false;
  drv.source = [&](const screen::Surface& sf, const screen::Cursor&) -> std::optional<Event> {
    if (shows(sf, warning)) {
      warned = true;
      return Event(key::Enter);
    }
    if (shows(sf, "Confirma saída do programa?")) return Event('S');
    if (shows(sf, "dias sem fazer o Backup")) return Event('N');
    return Event(key::altLetter(U'T'));
  };
  int status = runProgram(std::string("7"));
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(status, 0);
  ASSERT_TRUE(warned);
  EXPECT_TRUE(shows(drv.shots.at(0), warning));  // the first wait of the program
  EXPECT_TRUE(shows(drv.shots.at(0), "Pasta do programa usada: " + xdg + "/tx2022"));
  EXPECT_TRUE(fs::exists(xdg + "/tx2022/CONFIG.DBF"));
}

TEST_F(OperatorScreens, TheStatusLineFitsTheWidthShorteningTheFolderInTheMiddle) {
  ProgramState& s = programState();
  struct Case {
    std::string folder, shown;
  } cases[] = {
      {"/srv/irpf", "/srv/irpf"},
      {"/srv/irpf/abcd", "/srv/irpf/abcd"},  // exactly the room left
      {"/home/escritorio/Clientes Pessoa Física/2022", "/home/e…a/2022"},
      {"/home/joão/ção", "/home/joão/ção"},  // characters, not bytes
  };
  for (const Case& c : cases) {
    s.ROTADOANO = c.folder;
    std::string line = mainStatusLine();
    EXPECT_EQ(line,
              "Terminal 07   Pasta " + c.shown + "   F10 menu   Alt+I Declaração   Alt+T Termina");
    EXPECT_LE(screen::toU32(line).size(), size_t(screen::kCols));
  }
}

TEST_F(OperatorScreens, AgendaAlarmsPopUpAtTheirTimeWithoutAKey) {
  openConfig();
  ProgramState& s = programState();
  clockNow->set(*Date::ymd(2022, 3, 15), 9 * 3600);
  s.AAGEN = {{"0901", "Ligar para o contador"}};
  const std::string alarm = "ATENÇÃO - 09:01 Ligar para o contador";
  long shownAt = -1;
  drv.source = [&](const screen::Surface& sf, const screen::Cursor&) -> std::optional<Event> {
    if (shows(sf, alarm)) {
      shownAt = clock().secondsOfDay();
      return Event(key::Enter);
    }
    if (shows(sf, "Confirma saída do programa?")) return Event('S');
    if (shownAt >= 0) return Event(key::altLetter(U'T'));
    if (clock().secondsOfDay() > 9 * 3600 + 300) return std::nullopt;  // the alarm never came
    clockNow->set(*Date::ymd(2022, 3, 15), clock().secondsOfDay() + 20);
    return Event(key::Tick);  // a second passed, no key
  };
  runMainLoop();
  ASSERT_GE(shownAt, 0);
  EXPECT_GE(shownAt, 9 * 3600 + 60);
  EXPECT_LT(shownAt, 9 * 3600 + 80);  // at the first tick of its minute
  EXPECT_EQ(shotsShowing(alarm), 1);
  EXPECT_TRUE(s.AAGEN.empty());
}

TEST_F(OperatorScreens, TheSelectionBoxShowsTheCopiesOnceWithoutTheHotKeyMarker) {
  openConfig();
  MONTA_ITENS();
  drv.keys({Event(key::Home), Event('3'), Event(key::Enter)});
  MENUSELECT(47, 1);
  drv.keys({Event(key::Enter)});
  MENUSELECT(48, 1);
  const auto& box = drv.shots.back();
  EXPECT_TRUE(shows(box, "7  - Número de Vias 3"));
  EXPECT_FALSE(shows(box, "&7"));
  EXPECT_FALSE(shows(box, "Vias 33"));
}

TEST_F(OperatorScreens, UpToDateFoldersAreSaidToBeSoOnce) {
  openConfig();
  ASSERT_TRUE(SAI_ABRE(50));
  registerDataFolder();
  const std::string notice = "Todos Arquivos já estão atualizados";
  drv.source = [&](const screen::Surface& sf, const screen::Cursor&) -> std::optional<Event> {
    if (shows(sf, notice)) return Event(key::Enter);
    return std::nullopt;
  };
  MENUSELECT(19);
  EXPECT_EQ(shotsShowing(notice), 1);
}

// The main menu bar, as the main loop serves it.
class MainMenu : public OperatorScreens {
 protected:
  void SetUp() override {
    OperatorScreens::SetUp();
    MONTA_ITENS(false);
    buildMainMenu(menu);
    menu.create();
  }
  // Opens the bar with Alt+letter and feeds the keys; the first wait shows the drop-down.
  void open(char32_t letter, std::initializer_list<Event> keys) {
    drv.keys(keys);
    menu.handle(Event(key::altLetter(letter)));
  }
  // The row where the text stands highlighted as the chosen item.
  bool chosen(const screen::Surface& sf, const std::string& text) {
    int r = -99;
    for (int row = 0; row < screen::kRows && r < 0; ++row)
      if (sf.rowText(row).find(text) != std::string::npos) r = row;
    if (r < 0) return false;
    int col = int(screen::toU32(sf.rowText(r)).find(screen::toU32(text)));
    return sf.at(r, col).attr == 0x1F || sf.at(r, col).attr == 0x1E;
  }
  screen::LMenu menu;
};

TEST_F(MainMenu, ALetterTwoItemsShareMovesBetweenThemAndEnterRuns) {
  // Declaração: I is Internet and Importação.
  open(U'D',
       {Event('i'), Event('I'), Event('i'), Event('i'), Event(key::Enter), Event(key::Esc)});
  ASSERT_GE(drv.shots.size(), 6u);
  EXPECT_TRUE(chosen(drv.shots[1], "Internet"));
  EXPECT_FALSE(shows(drv.shots[1], "Acesso ao E-cac"));  // moving does not open the sub-menu
  EXPECT_TRUE(chosen(drv.shots[2], "Importação"));
  EXPECT_TRUE(chosen(drv.shots[3], "Internet"));  // and round again
  EXPECT_TRUE(chosen(drv.shots[4], "Importação"));
  EXPECT_EQ(programState().OPCAO_1, 17);  // Enter ran Importação
  EXPECT_TRUE(shows(drv.shots[5], "Importação buscando dados dos programas da Receita"));  // its folder, left with Esc
  EXPECT_TRUE(drv.script.empty());
}

TEST_F(MainMenu, ALetterOfOneItemStillRunsItAtOnce) {
  open(U'D', {Event('l'), Event(key::Esc)});  // Lancamentos: the one L, then its taxpayer prompt left with Esc
  EXPECT_EQ(programState().OPCAO_1, 12);
  EXPECT_TRUE(drv.script.empty());
}

TEST_F(MainMenu, DeepSubMenusLeaveTheItemTheyCameFromInSight) {
  struct Case {
    char32_t bar;
    std::vector<Event> keys;
    std::string parentItem, childItem;
  } cases[] = {
      {U'O', {Event('x'), Event(key::Enter)}, "declaração de Bens", "declaração Total (TXT)"},
      {U'C', {Event(key::Enter), Event(key::Enter)}, "Do Kova 2022", "Só uma pasta"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.childItem);
    drv.shots.clear();
    for (const Event& e : c.keys) drv.script.push_back(e);
    drv.keys({Event(key::Esc), Event(key::Esc), Event(key::Esc), Event(key::Esc)});
    menu.handle(Event(key::altLetter(c.bar)));
    const screen::Surface& sf = drv.shots.at(c.keys.size());
    ASSERT_TRUE(shows(sf, c.childItem));
    EXPECT_TRUE(chosen(sf, c.parentItem)) << "the item the sub-menu came from is covered";
    EXPECT_TRUE(drv.script.empty());
  }
}

TEST_F(OperatorScreens, TheBannerIsBackAfterAColourChange) {
  openConfig();
  paintStartScreen();
  const std::string banner = "Imposto de Renda Pessoa Física";
  ASSERT_TRUE(shows(screen::display().surface(), banner));
  drv.source = [&](const screen::Surface&, const screen::Cursor&) -> std::optional<Event> {
    return Event(key::Enter);
  };
  drv.keys({Event(key::Right)});
  changeColours(1);
  EXPECT_FALSE(shows(drv.shots.at(0), banner));  // the dialog covered it
  EXPECT_TRUE(shows(screen::display().surface(), banner));
}

}  // namespace
}  // namespace tx::shell::testing
