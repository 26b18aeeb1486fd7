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
