// Menu bars: drawing, F10 and Alt+letter, arrows, Enter, Esc one level at a time, hot keys, mouse.
#include "fixture.h"
#include "tx/screen/menu.h"

namespace tx::screen {
namespace {
using testing::ScreenTest;

class MenuTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    menu.subMenu("&Arquivo")
        .menuItem("&Abrir", [this] { ran += "abrir;"; })
        .menuItem("&Gravar", [this] { ran += "gravar;"; }, false)
        .separator()
        .menuItem("&Sair", [this] { ran += "sair;"; })
        .endMenu()
        .subMenu("&Editar")
        .menuItem("&Copiar", [this] { ran += "copiar;"; })
        .subMenu("&Formatar")
        .menuItem("&Negrito", [this] { ran += "negrito;"; })
        .endMenu()
        .menuItem("&Vazio")
        .endMenu()
        .menuItem("A&juda", [this] { ran += "ajuda;"; });
    menu.create();
    s().write(3, 0, "conteudo da tela", 7);
    before = s();
  }
  // Runs keys through the main wait until the key after them comes back.
  void run(std::initializer_list<Event> keys) {
    drv.keys(keys);
    drv.keys({key::F(12)});
    EXPECT_EQ(display().inkey().key, key::F(12));
  }
  LMenu menu;
  std::string ran;
  Surface before;
};

TEST_F(MenuTest, BarShowsPromptsWithHotLettersMarked) {
  EXPECT_EQ(row(kMenuRow).substr(0, 25), "  Arquivo  Editar  Ajuda ");
  EXPECT_EQ(s().at(kMenuRow, 2).attr, 0x74);  // the A of Arquivo
  EXPECT_EQ(s().at(kMenuRow, 3).attr, 0x70);
  EXPECT_EQ(s().at(kMenuRow, 20).attr, 0x74);  // the j of Ajuda
  EXPECT_EQ(LMenu::hotLetter("A&juda"), U'J');
  EXPECT_EQ(LMenu::plain("A&juda"), "Ajuda");
}

TEST_F(MenuTest, AltLetterOpensAndEnterRunsTheFirstItem) {
  run({key::altLetter(U'a'), key::Enter});
  EXPECT_EQ(ran, "abrir;");
  EXPECT_TRUE(shows(drv.shots.at(1), "Abrir"));
  EXPECT_TRUE(shows(drv.shots.at(1), "├"));  // the separator after Gravar
  EXPECT_EQ(s(), before);
}

TEST_F(MenuTest, ArrowsSkipDisabledItemsAndHotLettersChoose) {
  run({key::altLetter(U'a'), key::Down, key::Enter});
  EXPECT_EQ(ran, "sair;");
  run({key::altLetter(U'a'), 'g', 's'});  // G is disabled: nothing; S runs Sair
  EXPECT_EQ(ran, "sair;sair;");
}

TEST_F(MenuTest, F10ThenArrowsIntoANestedMenu) {
  run({key::F(10), key::Right, key::Enter, key::Down, key::Right, key::Enter});
  EXPECT_EQ(ran, "negrito;");
  // F10 only highlights the bar; Right moves the highlight to Editar.
  EXPECT_FALSE(shows(drv.shots.at(1), "Abrir"));
  EXPECT_EQ(drv.shots.at(1).at(kMenuRow, 2).attr, 0x1E);  // A of Arquivo, highlighted hot letter
  EXPECT_EQ(drv.shots.at(2).at(kMenuRow, 11).attr, 0x1E);  // then E of Editar
  EXPECT_FALSE(shows(drv.shots.at(2), "Copiar"));
  EXPECT_TRUE(shows(drv.shots.at(3), "Copiar"));
  EXPECT_TRUE(shows(drv.shots.at(5), "Negrito"));
}

TEST_F(MenuTest, EscClosesOneLevelAtATime) {
  drv.keys({key::altLetter(U'e'), key::Down, key::Right, key::Esc, key::Esc, key::Esc, 'x'});
  EXPECT_EQ(display().inkey().key, 'x');
  EXPECT_EQ(ran, "");
  EXPECT_TRUE(shows(drv.shots.at(3), "Negrito"));
  EXPECT_FALSE(shows(drv.shots.at(4), "Negrito"));  // nested closed
  EXPECT_TRUE(shows(drv.shots.at(4), "Copiar"));
  EXPECT_FALSE(shows(drv.shots.at(5), "Copiar"));   // drop-down closed, bar still open
  EXPECT_EQ(drv.shots.at(5).at(kMenuRow, 12).attr, 0x1F);
  EXPECT_EQ(s(), before);
}

TEST_F(MenuTest, LeftAndRightWalkTheBarWithDropDownsOpen) {
  run({key::altLetter(U'a'), key::Right, key::Enter});
  EXPECT_EQ(ran, "copiar;");
  run({key::altLetter(U'a'), key::Left, key::Enter});  // wraps to Ajuda: a plain item
  EXPECT_EQ(ran, "copiar;ajuda;");
}

TEST_F(MenuTest, AScreenThatBindsTheAltKeyKeepsIt) {
  int own = 0;
  mainWindow().setKey(key::altLetter(U'A'), [&] { ++own; });
  run({key::altLetter(U'a')});
  EXPECT_EQ(own, 1);
  EXPECT_EQ(ran, "");
  run({key::altLetter(U'j')});  // a top item without a drop-down runs at once
  EXPECT_EQ(ran, "ajuda;");
}

TEST_F(MenuTest, ItemWithoutActionGivesTheDiagnostic) {
  run({key::altLetter(U'e'), 'v', key::Enter});
  EXPECT_TRUE(shows(drv.shots.at(2), "Error!! Action is not defined in menuItem"));
}

TEST_F(MenuTest, EventsByNumberAndEnabling) {
  EXPECT_TRUE(menu.event(1008));
  EXPECT_EQ(ran, "negrito;");
  EXPECT_FALSE(menu.event(999));
  EXPECT_EQ(menu.find(1003)->prompt, "&Gravar");
  menu.enable(1003, true);
  run({key::altLetter(U'a'), key::Down, key::Enter});
  EXPECT_EQ(ran, "negrito;gravar;");
}

TEST_F(MenuTest, MouseOpensAndChooses) {
  drv.source = [step = 0](const Surface& sf, const Cursor&) mutable -> std::optional<Event> {
    if (step == 0) { ++step; return Event::click(kMenuRow, 12); }  // on "Editar"
    if (step == 1) {
      ++step;
      int r = rowOf(sf, "Copiar");
      return Event::click(r, colOf(sf, r, "Copiar"));
    }
    if (step == 2) { ++step; return Event(key::F(12)); }
    return std::nullopt;
  };
  EXPECT_EQ(display().inkey().key, key::F(12));
  EXPECT_EQ(ran, "copiar;");
}

}  // namespace
}  // namespace tx::screen

namespace tx::screen {
namespace {

TEST_F(MenuTest, MainLoopsHearThatAnActionRan) {
  drv.keys({key::altLetter(U'j'), 'z'});
  EXPECT_EQ(display().inkey(true).key, key::Action);
  EXPECT_EQ(ran, "ajuda;");
  EXPECT_EQ(display().inkey(true).key, 'z');
}

}  // namespace
}  // namespace tx::screen

namespace tx::screen {
namespace {

// Letters shared by items of one drop-down, and sub-menus where the right edge leaves no room.
class MenuEdges : public ScreenTest {
 protected:
  std::string ran;
};

TEST_F(MenuEdges, ASharedLetterMovesBetweenItsItemsAndEnterRunsTheChosenOne) {
  LMenu menu;
  menu.subMenu("&Opções")
      .menuItem("&Valores", [this] { ran += "valores;"; })
      .menuItem("&Zerar", [this] { ran += "zerar;"; })
      .menuItem("&Ver", [this] { ran += "ver;"; })
      .menuItem("&Vazio", [this] { ran += "vazio;"; }, false)  // disabled: never chosen
      .endMenu();
  menu.create();
  struct Case {
    std::vector<Event> keys;
    const char* ran;
  } cases[] = {
      {{'v', key::Enter}, "ver;"},                 // from Valores (the first) to the next V
      {{'v', 'v', key::Enter}, "valores;"},        // round again
      {{key::Down, 'V', key::Enter}, "ver;"},      // from Zerar, the next V below
      {{'z'}, "zerar;"},                           // a letter of one item runs it at once
      {{'v', key::Esc, key::Esc}, ""},             // moving runs nothing
  };
  for (const Case& c : cases) {
    ran.clear();
    drv.script.clear();
    for (const Event& e : c.keys) drv.script.push_back(e);
    drv.keys({key::F(12)});
    drv.script.push_front(Event(key::altLetter(U'o')));
    EXPECT_EQ(display().inkey().key, key::F(12));
    EXPECT_EQ(ran, c.ran) << c.keys.size();
  }
}

TEST_F(MenuEdges, ASubMenuWithoutRoomOnTheRightNeverCoversItsParentsChosenItem) {
  // The first drop-down is 64 columns wide at the left edge: its sub-menu fits neither on its
  // right nor on its left.
  const std::string wide = "&Primeiro item com um texto bem comprido, de sessenta colunas";
  LMenu menu;
  menu.subMenu("&Arquivo")
      .menuItem(wide, [this] { ran += "primeiro;"; })
      .subMenu("&Exportar")
      .menuItem("&Total em texto", [this] { ran += "total;"; })
      .menuItem("&Separado por CPF", [this] { ran += "separado;"; })
      .endMenu()
      .menuItem("&Fim", [this] { ran += "fim;"; })
      .endMenu()
      .subMenu("&Relatórios com nome comprido que empurra o próximo para a direita")
      .menuItem("&Um", [this] { ran += "um;"; })
      .endMenu()
      .subMenu("&Cópia")
      .subMenu("&Fazer a cópia")
      .subMenu("&Do programa")
      .menuItem("&Uma pasta", [this] { ran += "uma;"; })
      .endMenu()
      .endMenu()
      .endMenu();
  menu.create();
  drv.keys({key::altLetter(U'a'), 'e', 's'});
  drv.keys({key::altLetter(U'c'), 'f', 'd', 'u', key::F(12)});
  EXPECT_EQ(display().inkey().key, key::F(12));
  EXPECT_EQ(ran, "separado;uma;");
  // Arquivo -> Exportar: the sub-menu stands over the parent's other rows, below "Exportar".
  const Surface& a = drv.shots.at(2);
  int exportRow = rowOf(a, "Exportar");
  ASSERT_GE(exportRow, 0);
  EXPECT_NE(colOf(a, exportRow, "Exportar"), -1);
  EXPECT_EQ(a.at(exportRow, colOf(a, exportRow, "Exportar")).attr, 0x1E);  // still there, chosen
  EXPECT_GT(rowOf(a, "Total em texto"), exportRow);
  // Cópia (at the right edge) -> Fazer a cópia: on the left of its parent; the parents' chosen
  // items stay in sight down to the last level.
  const Surface& c = drv.shots.at(6);
  int fazer = rowOf(c, "Fazer a cópia"), doProg = rowOf(c, "Do programa");
  ASSERT_GE(fazer, 0);
  ASSERT_GE(doProg, 0);
  ASSERT_GE(rowOf(c, "Uma pasta"), 0);
  EXPECT_EQ(c.at(fazer, colOf(c, fazer, "Fazer a cópia")).attr, 0x1E);
  EXPECT_EQ(c.at(doProg, colOf(c, doProg, "Do programa")).attr, 0x1E);
  EXPECT_LT(colOf(c, doProg, "Do programa"), colOf(c, fazer, "Fazer a cópia"));
}

}  // namespace
}  // namespace tx::screen
