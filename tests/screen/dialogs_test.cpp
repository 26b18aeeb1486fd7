// Dialog windows, the wait, the status bar, the vertical menu and the colour settings dialog.
#include "fixture.h"
#include "tx/store/record.h"

namespace tx::screen {
namespace {
using testing::ScreenTest;

TEST_F(ScreenTest, DialogShowsOverItsCellsAndCloseRestores) {
  s().write(6, 4, "por baixo", 7);
  Surface before = s();
  LDialog* d = LDLGSHOW(5, 5, 9, 30, "Janela");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(activeDialog(), d);
  EXPECT_EQ(s().at(4, 4).ch, U'┌');
  EXPECT_NE(row(4).find(" Janela "), std::string::npos);
  EXPECT_EQ(s().at(6, 5).attr, 0x70);  // "N/W"
  EXPECT_TRUE(d->close());
  EXPECT_EQ(s(), before);
  EXPECT_FALSE(d->isOpen());
  // Closing it again is refused with the diagnostic.
  drv.keys({key::Enter});
  EXPECT_FALSE(d->close());
  EXPECT_TRUE(shows(drv.shots.at(0), " LWVW "));
  // The main window is never closed.
  EXPECT_FALSE(mainWindow().close());
}

TEST_F(ScreenTest, DialogThatIsNotActiveCannotClose) {
  LDialog* a = LDLGSHOW(2, 2, 5, 20, "A");
  LDialog* b = LDLGSHOW(8, 2, 10, 20, "B");
  drv.keys({key::Enter});
  EXPECT_FALSE(a->close());
  EXPECT_TRUE(b->close());
  EXPECT_TRUE(LDLGCLOSE());
  EXPECT_EQ(activeDialog(), &mainWindow());
}

TEST_F(ScreenTest, BadRectangleIsReported) {
  drv.keys({key::Enter});
  EXPECT_EQ(LDLGSHOW(10, 5, 2, 30, "x"), nullptr);
  EXPECT_TRUE(shows(drv.shots.at(0), "Erro ao criar a janela 10,5,2,30"));
}

TEST_F(ScreenTest, WaitEndsByActionOrEsc) {
  LDialog* d = LDLGSHOW(5, 5, 9, 30, "Espera");
  int pressed = 0;
  d->setKey(key::F(5), [&] { ++pressed; });
  d->setKey(key::F(6), [&] { d->end("pronto"); });
  drv.keys({key::F(5), 'x', key::F(6)});
  EXPECT_EQ(LACTIVATE(), 1);
  EXPECT_EQ(d->endValue, "pronto");
  EXPECT_EQ(pressed, 1);
  drv.keys({key::Esc, key::F(7)});
  d->setKey(key::F(7), [&] { d->cancel(); });
  EXPECT_EQ(LACTIVATE(false), 2);  // Esc ignored, F7 cancels
  EXPECT_TRUE(drv.script.empty());
  d->close();
}

TEST_F(ScreenTest, StatusBarPartsAndTimer) {
  int ticks = 0;
  LStatusBar& sb = LSBDRAW({LSBPart{"Terminal 01", nullptr, "", 0},
                            LSBPart{"", [&] { return "relogio " + std::to_string(ticks); }, "", 10}});
  EXPECT_EQ(row(kStatusRow).rfind("Terminal 01│relogio 0   ", 0), 0u) << row(kStatusRow);
  EXPECT_TRUE(sb.hasTimer());
  ticks = 7;
  drv.keys({Event(key::Tick), 'k'});
  EXPECT_EQ(display().inkey().key, 'k');
  EXPECT_EQ(row(kStatusRow).rfind("Terminal 01│relogio 7 ", 0), 0u) << row(kStatusRow);
  sb.setText(1, "Terminal 02");
  EXPECT_EQ(row(kStatusRow).substr(0, 11), "Terminal 02");
}

TEST_F(ScreenTest, VerticalMenuInAWindow) {
  DEFINEJAN(2, 30, 31, 63, 5, 10, 8, 29, 0);  // rows of 20
  ABREJAN(2);
  ESCRJAN(2, "Incluir             Alterar             Excluir             ");
  vars().OPCOES = "IAE";
  vars().POSVER = 0;  // treated as 1
  drv.keys({key::Down, key::Down, key::Down, key::Enter});
  EXPECT_EQ(ESC_OPCAO(2, 3, 1, 20, 0, 0, false), 3);  // stops at the last item
  EXPECT_EQ(drv.shots.at(1).at(6, 10).attr, colors().COR_ESCOL);
  EXPECT_EQ(drv.shots.at(1).at(5, 10).attr, colors().COR_TEL1);
  EXPECT_EQ(vars().ULTPOS, 3);
  drv.keys({key::Home, 'a'});
  EXPECT_EQ(ESC_OPCAO(2, 3, 1, 20, 0, 0, false), 2);
  drv.keys({key::Esc});
  EXPECT_EQ(ESC_OPCAO(2, 3, 1, 20, 0, 1, false), 0);
  EXPECT_FALSE(isOpen(2));  // close flag 1
  // With messages: the item's text centred in window 10.
  DEFINEJAN(10, 112, 31, 63, 20, 10, 20, 49, 0);
  ABREJAN(2);
  ESCRJAN(2, "Incluir             Alterar             ");
  vars().MENSMENU = {"Inclui um item", "Altera o item"};
  vars().POSVER = 1;
  drv.keys({key::Down, key::Enter});
  EXPECT_EQ(ESC_OPCAO(2, 2, 1, 20, 0, 0, true), 2);
  EXPECT_NE(drv.shots.back().rowText(20).find("Altera o item"), std::string::npos);
  EXPECT_EQ(drv.shots.back().rowText(20).find("Inclui"), std::string::npos);
  EXPECT_FALSE(isOpen(10));
}

TEST_F(ScreenTest, ColourDialogMovesTheMarkerAndStores) {
  int stored = 0;
  ColorSettings got;
  setColorStore([&](const ColorSettings& c) { ++stored; got = c; return true; });
  colors().COR_TEL1 = 15;  // column 15, row 0
  drv.keys({key::Right, key::Down, key::Left, key::Enter});
  MODCOR(1);
  // Right at column 15 changes nothing; Down to row 1; Left to column 14.
  EXPECT_EQ(colors().COR_TEL1, 14 + 16);
  EXPECT_EQ(colors().COR_1_CLI, "GR+/B");
  EXPECT_EQ(stored, 1);
  EXPECT_EQ(got.COR_TEL1, 30);
  EXPECT_TRUE(shows(drv.shots.at(0), " Ajuste de cores "));
  EXPECT_TRUE(shows(drv.shots.at(0), "Item Escolhido"));
  EXPECT_TRUE(shows(drv.shots.at(0), "Telas de Help"));
  // The sample's frame closes inside the dialog's frame, one row above it.
  EXPECT_EQ(toU32(drv.shots.at(0).rowText(22)).substr(1, 22), U"└" + std::u32string(20, U'─') + U"┘");
  EXPECT_EQ(toU32(drv.shots.at(0).rowText(21)).substr(1, 22), U"│└" + std::u32string(16, U'─') + U"┘  │");
  EXPECT_EQ(drv.shots.at(0).at(5, 3 + 15).ch, U'*');
  EXPECT_EQ(drv.shots.at(1).at(5, 3 + 15).ch, U'*');  // Right at 15: unchanged
  EXPECT_EQ(drv.shots.at(3).at(6, 3 + 14).ch, U'*');
  EXPECT_EQ(drv.shots.at(3).at(6, 3 + 15).ch, U'■');  // the old cell gets back its square
  EXPECT_EQ(drv.shots.at(3).at(6, 3 + 15).attr, 15 + 16);
  EXPECT_EQ(window(10)->attr1, colors().COR_MENS);
  EXPECT_EQ(vars().POSVER, 1);
  // The data-entry item takes its colour string too.
  colors().COR_PEGA = 15;
  drv.keys({key::Down, key::Esc});
  MODCOR(4);
  EXPECT_EQ(colors().COR_PEGA, 31);
  EXPECT_EQ(colors().COR_GET, "W+/B");
  EXPECT_NE(colors().CORNORM.find("W+/B"), std::string::npos);
  setColorStore(nullptr);
}

TEST(ColorSettings, DefaultsSetsAndRecord) {
  ColorSettings c;
  EXPECT_EQ(c.CORNORM, "N/W+,W/N,N/N,N/N,N/W+");
  EXPECT_EQ(c.CORLIMP, "GR+/B,W/N,N/N,N/N,N/W+");
  EXPECT_EQ(c.CORSELE, "N/W,W/N,N/N,N/N,N/W+");
  EXPECT_EQ(c.CORMENU, "GR+/B,W/R+,W+/B,W+/B,W+/B,W+/B");
  EXPECT_EQ(c.current, c.CORNORM);
  Layout layout{"CORES", {{"NRO_TERM", FieldType::Character, 2, 0}}};
  for (const char* n : {"COR_TEL1", "COR_TEL2", "COR_TEL3", "COR_MENS", "COR_PEGA", "COR_HELP", "COR_FERID", "COR_ESCOL", "COR_ENCHE"})
    layout.fields.push_back({n, FieldType::Numeric, 3, 0});
  for (const char* n : {"COR_1_CLI", "COR_2_CLI", "COR_INI", "COR_SAY", "COR_GET", "COR_CLI_HE", "COR_ESC_CL", "COR_ENCH_C"})
    layout.fields.push_back({n, FieldType::Character, 10, 0});
  Record r(&layout);
  c.COR_ESCOL = 100;
  c.COR_GET = "GR+/N";
  colorsToRecord(c, r);
  EXPECT_EQ(r.num("COR_ESCOL"), Decimal(100));
  EXPECT_EQ(r.str("COR_GET"), "GR+/N");
  ColorSettings back;
  colorsFromRecord(r, back);
  EXPECT_EQ(back.COR_ESCOL, 100);
  EXPECT_EQ(back.COR_GET, "GR+/N");
  EXPECT_EQ(back.COR_TEL1, 30);
  EXPECT_EQ(back.CORNORM, "N/W+,GR+/N,N/N,N/N,N/W+");
  // Blank or unreadable values keep the defaults.
  r.set("COR_TEL1", Decimal(0));
  r.set("COR_SAY", std::string("??"));
  ColorSettings kept;
  colorsFromRecord(r, kept);
  EXPECT_EQ(kept.COR_TEL1, 30);
  EXPECT_EQ(kept.COR_SAY, "N/W+");
}

}  // namespace
}  // namespace tx::screen
