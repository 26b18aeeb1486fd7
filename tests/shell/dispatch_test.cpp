// Command dispatch: print selection, lines per page, sending options, notices, not-available list.
#include "shell_fixture.h"
#include "tx/screen/menu.h"
#include "tx/store/layouts.h"

namespace tx::shell::testing {
namespace {

using screen::Event;
namespace key = screen::key;

using Dispatch = ShellTest;

TEST_F(Dispatch, PrintSelectionIsClampedAndStoredInConfig) {
  openConfig();
  struct Step {
    int command, arg;
    int queimp, quemod, quepag, quecon;
    const char* item2;
    const char* item3;
  } steps[] = {
      {41, 5, 5, 1, 1, 1, "2 folha Avulsa       ", "3 Folha única"},
      {42, 3, 5, 3, 1, 1, "2 Darf pré-impresso  ", "3 Folha única"},
      {41, 12, 12, 2, 1, 1, "2 Folha avulsa  ", "3 Folha única"},  // kind clamped to 2, page to 1
      {41, 1, 1, 1, 1, 1, "2 Folha avulsa  ", "3 Tudo na declaração  "},
      {43, 11, 1, 1, 11, 1, "2 Folha avulsa  ", "3 Só a Malha fina    "},
      {44, 4, 1, 1, 11, 4, "2 Folha avulsa  ", "3 Só a Malha fina    "},
      {41, 3, 3, 1, 3, 4, "2 Folha avulsa  ", "3 página 2   "},  // rural: at most 3 pages
      {42, 1, 3, 1, 3, 1, "2 Folha avulsa  ", "3 página 2   "},  // a sheet choice resets whom
      {41, 14, 14, 1, 1, 1, "2 8 Eti. 116x37 ", "3 Folha única"},
      {42, 9, 14, 4, 1, 1, "2 Pimaco 8296   ", "3 Folha única"},
  };
  for (const auto& st : steps) {
    SCOPED_TRACE(std::to_string(st.command) + "," + std::to_string(st.arg));
    MENUSELECT(st.command, st.arg);
    const ProgramState& s = programState();
    EXPECT_EQ(s.OPCAO_1, st.command);
    EXPECT_EQ(s.QUEIMP, st.queimp);
    EXPECT_EQ(s.QUEMOD, st.quemod);
    EXPECT_EQ(s.QUEPAG, st.quepag);
    EXPECT_EQ(s.QUECON, st.quecon);
    EXPECT_EQ(s.ITEM2, st.item2);
    EXPECT_EQ(s.ITEM3, st.item3);
    auto c = configOf(prog, "07");
    EXPECT_EQ(c.value("QUEIMP", ""), std::to_string(st.queimp));
    EXPECT_EQ(c.value("QUEMOD", ""), std::to_string(st.quemod));
    EXPECT_EQ(c.value("QUEPAG", ""), std::to_string(st.quepag));
    EXPECT_EQ(c.value("QUECON", ""), std::to_string(st.quecon));
  }
}

TEST_F(Dispatch, ShowQuestionsCopiesAndTheSelectionBox) {
  openConfig();
  drv.keys({Event('N'), Event('S'), Event('N')});
  MENUSELECT(46, 1);
  MENUSELECT(46, 2);
  MENUSELECT(46, 3);
  EXPECT_TRUE(everShown("Mostre as Impressoras Existentes antes de imprimir ?"));
  EXPECT_TRUE(everShown("Cria uma cópia (TXT) do texto a ser impresso?"));
  auto c = configOf(prog, "07");
  EXPECT_EQ(c.value("MOSIMP", ""), "N");
  EXPECT_EQ(c.value("MOSTEL", ""), "S");
  EXPECT_EQ(c.value("MOSCPF", ""), "N");
  // Copies: 0 becomes 1.
  struct { const char* typed; int copies; } cases[] = {{"3", 3}, {"0", 1}};
  for (const auto& k : cases) {
    drv.keys({Event(key::Home)}).type(k.typed).keys({Event(key::Enter)});
    MENUSELECT(47, 1);
    EXPECT_EQ(programState().NRO_VIAS, k.copies) << k.typed;
    EXPECT_EQ(programState().ITEM7, "&7-Vias " + std::to_string(k.copies));
  }
  MONTA_ITENS();
  drv.keys({Event(key::Enter)});
  MENUSELECT(48, 1);
  const auto& box = drv.shots.back();
  EXPECT_TRUE(shows(box, "Seleçao para impressão"));
  EXPECT_TRUE(shows(box, "6a - Mostra as Impressoras = N"));
  EXPECT_TRUE(shows(box, "6b - Mostra o texto antes  = S"));
}

TEST_F(Dispatch, LinesPerPageAcceptsFiftyToSixtySix) {
  struct { const char* typed; int lines; bool warned; } cases[] = {
      {"45", 60, true}, {"66", 66, false}, {"50", 50, false}, {"67", 60, true}, {"58", 58, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.typed);
    programState().NROLINHAS = 60;
    drv.shots.clear();
    drv.keys({Event(key::Home)}).type(k.typed).keys({Event(key::Enter)});
    if (k.warned) drv.keys({Event(key::Enter)});
    MENUSELECT(54);
    EXPECT_TRUE(drv.script.empty());
    EXPECT_TRUE(shows(drv.shots.at(0), "Informe nro. de linhas da folha a ser impressa:"));
    EXPECT_EQ(everShown("Número esta fora dos limites. Assumido 60"), k.warned);
    EXPECT_EQ(programState().NROLINHAS, k.lines);
  }
}

TEST_F(Dispatch, SendingOptionsSetTheirValuesAndTexts) {
  openConfig();
  ProgramState& s = programState();
  // 64,1: the status typed becomes the one that is sent.
  drv.keys({Event(key::Home)}).type("05").keys({Event(key::Enter), Event(key::Enter)});
  MENUSELECT(64, 1);
  EXPECT_EQ(s.SOESTE, 5);
  EXPECT_EQ(s.OPTTRAN, 2);
  EXPECT_TRUE(everShown("A partir de agora somente as declarações com o Status 05"));
  EXPECT_TRUE(everShown("serão transferidas para o IRPF ao terminar a declaração"));
  // 65,2 while sending by status: the status message again, nothing changes.
  drv.shots.clear();
  drv.keys({Event(key::Enter)});
  MENUSELECT(65, 2);
  EXPECT_EQ(s.OPTTRAN, 2);
  EXPECT_TRUE(everShown("A partir de agora somente as declarações com o Status 05"));
  // 65,1: every return.
  drv.keys({Event(key::Enter)});
  MENUSELECT(65, 1);
  EXPECT_EQ(s.OPTTRAN, 1);
  EXPECT_TRUE(everShown("A partir de agora todas as declarações independente do status"));
  // 65,2 otherwise: none.
  drv.shots.clear();
  drv.keys({Event(key::Enter)});
  MENUSELECT(65, 2);
  EXPECT_EQ(s.OPTTRAN, 0);
  EXPECT_TRUE(everShown("A partir de agora nenhuma declaração será transferida"));
  // 66: yes, with the status of transmitted returns; then no.
  drv.keys({Event('S'), Event(key::Home)}).type("12").keys({Event(key::Enter)});
  MENUSELECT(66);
  EXPECT_EQ(s.ENV_STAT, 1);
  EXPECT_EQ(s.OPC_TRAN, 12);
  EXPECT_TRUE(everShown("Após o envio deseja que o Estatus passe para transmitidas?"));
  EXPECT_TRUE(everShown("Informe o código do Estatus de declaração transmitidas? "));
  auto c = configOf(prog, "07");
  EXPECT_EQ(c.value("SOESTE", ""), "5");
  EXPECT_EQ(c.value("OPTTRAN", ""), "0");
  EXPECT_EQ(c.value("ENV_STAT", ""), "1");
  EXPECT_EQ(c.value("OPC_TRAN", ""), "12");
  drv.keys({Event('N')});
  MENUSELECT(66);
  EXPECT_EQ(s.ENV_STAT, 0);
  // 64,2.
  s.OPTTRAN = 2;
  drv.keys({Event(key::Enter)});
  MENUSELECT(64, 2);
  EXPECT_EQ(s.OPTTRAN, 0);
}

TEST_F(Dispatch, AStatusNotRegisteredIsRefused) {
  openConfig();
  ASSERT_TRUE(Table::create(prog + "STATUS.DBF", *layoutFor(66)));
  ASSERT_TRUE(ABERTURA(66));
  ASSERT_TRUE(ADD_REC(5));
  ASSERT_TRUE(workAreas().table(66)->put("COD", Decimal(9)));
  ASSERT_TRUE(workAreas().table(66)->put("DESCRICAO", std::string("PRONTA")));
  ASSERT_TRUE(workAreas().table(66)->unlock());
  workAreas().close(66);
  // 33 is refused (error box, Enter), then 09 is taken.
  drv.keys({Event(key::Home)}).type("33").keys({Event(key::Enter), Event(key::Enter), Event(key::Home)})
      .type("09").keys({Event(key::Enter), Event(key::Enter)});
  MENUSELECT(64, 1);
  EXPECT_TRUE(everShown("Estatus 33 não cadastrado!"));
  EXPECT_EQ(programState().SOESTE, 9);
  EXPECT_TRUE(drv.script.empty());
}

TEST_F(Dispatch, EveryCommandNotBuiltShowsOnlyTheNotice) {
  for (int command : unavailableCommands()) {
    SCOPED_TRACE(command);
    drv.shots.clear();
    ProgramState before = programState();
    drv.keys({Event(key::Enter)});
    MENUSELECT(command, 2, 1);
    EXPECT_TRUE(drv.script.empty());
    ASSERT_EQ(drv.shots.size(), 1u);
    EXPECT_TRUE(shows(drv.shots[0], "Esta função ainda não está disponível nesta versão do programa."));
    EXPECT_TRUE(shows(drv.shots[0], "(opção " + std::to_string(command) + " do menu)"));
    EXPECT_EQ(programState().QUEIMP, before.QUEIMP);
    EXPECT_EQ(programState().LSAI, false);
  }
  // The commands this version carries out are not in the list.
  for (int built : {9, 10, 11, 12, 13, 18, 19, 27, 29, 36, 37, 38, 41, 42, 43, 44, 45, 46, 47, 48, 51, 52, 54, 61, 62,
                    63, 64, 65, 66, 77, 91})
    EXPECT_EQ(unavailableCommands().count(built), 0u) << built;
  EXPECT_TRUE(workAreas().openAreas().empty());
}

TEST_F(Dispatch, GuidanceAndAboutNotices) {
  drv.keys({Event(key::Enter)});
  showSection(123);
  EXPECT_TRUE(shows(drv.shots.back(), "Sobre o TX"));
  EXPECT_TRUE(shows(drv.shots.back(), "TX2022 Versão Zev3 "));
  EXPECT_TRUE(shows(drv.shots.back(), "de 26/09/22"));
  for (int section : {121, 122}) {
    drv.keys({Event(key::Enter)});
    showSection(section);
    EXPECT_TRUE(shows(drv.shots.back(), screen::guidanceLines(section).front().substr(0, 40))) << section;
  }
}

TEST_F(Dispatch, ScreenSettingsStoreTheAnswers) {
  openConfig();
  ProgramState& s = programState();
  s.OPCIRPF = "J";
  drv.keys({Event('N')});
  MENUSELECT(36, 1);
  EXPECT_TRUE(everShown("Tela Atual com menu Novo"));
  EXPECT_TRUE(everShown("Sim - Mantém a Tela com  menu Novo"));
  EXPECT_EQ(s.OPCIRPF, "N");
  s.OPCFIM = 0;
  drv.keys({Event('S')});
  MENUSELECT(36, 2);
  EXPECT_TRUE(everShown("Sim - Muda para  ao terminar vai para o menu inicial"));
  EXPECT_EQ(s.OPCFIM, 1);
  auto c = configOf(prog, "07");
  EXPECT_EQ(c.value("OPCIRPF", ""), "N");
  EXPECT_EQ(c.value("OPCFIM", ""), "1");
}

TEST_F(Dispatch, MenuBarTextsAndHotLetters) {
  MONTA_ITENS(false);
  screen::LMenu menu;
  buildMainMenu(menu);
  std::vector<std::string> top;
  for (const auto& it : menu.root().items) top.push_back(it->prompt);
  EXPECT_EQ(top, (std::vector<std::string>{"&Declaração", "&Opções", "&Selecão", "&Impressão", "&Envia p/ IRPF",
                                           "&Cópia de Segurança", "&Fim"}));
  menu.create();
  const auto& sf = screen::display().surface();
  std::string bar = sf.rowText(screen::kMenuRow);
  EXPECT_NE(bar.find("Declaração  Opções  Selecão  Impressão  Envia p/ IRPF  Cópia de Segurança  Fim"),
            std::string::npos);
  // The hot letter stands out from the rest of its item.
  int col = int(screen::toU32(bar).find(U"Declaração"));
  EXPECT_NE(sf.at(screen::kMenuRow, col).attr, sf.at(screen::kMenuRow, col + 1).attr);
  // The year texts of the history menu.
  const screen::LMenuItem& hist = *menu.root().items[0]->items[8];
  EXPECT_EQ(hist.prompt, "&Históricos Anteriores");
  EXPECT_EQ(hist.items[0]->prompt, "Buscar ano 2021");
  EXPECT_EQ(hist.items[4]->prompt, "Buscar ano 2017");
}

}  // namespace
}  // namespace tx::shell::testing
