// Browse lists: columns and pictures, frozen columns, movement keys, type-ahead seek, append row.
#include "fixture.h"
#include "tx/screen/browse.h"

namespace tx::screen {
namespace {
using testing::ScreenTest;

class BrowseTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    const char* names[] = {"Ana", "Bruno", "Carla", "Daniel", "Eva", "Fabio", "Gina", "Hugo", "Iris", "Joao"};
    for (int i = 0; i < 10; ++i)
      rows.push_back({Value(std::string(names[i])), Value(Decimal(1000 * (i + 1))), Value(std::string(1, char('a' + i)))});
  }
  std::vector<std::vector<Value>> rows;
};

TEST_F(BrowseTest, DrawsHeadingsValuesAndTheCurrentCell) {
  VectorSource src(rows);
  Browse b(src, 2, 0, 7, 39);  // heading, rule and four data rows
  b.columns = {{"Nome", "", 0, 8}, {"Valor", "@E 999,999.99", 1, 0}, {"C", "", 2, 1}};
  b.draw();
  EXPECT_EQ(row(2).substr(0, 22), "Nome     Valor      C ");
  EXPECT_EQ(row(4).substr(0, 20), "Ana        1.000,00 ");
  EXPECT_EQ(row(7).substr(0, 6), "Daniel");
  EXPECT_EQ(s().at(4, 0).attr, colors().COR_ESCOL);
  EXPECT_NE(s().at(5, 0).attr, colors().COR_ESCOL);
}

TEST_F(BrowseTest, MovementKeys) {
  VectorSource src(rows);
  Browse b(src, 0, 0, 5, 39);  // four data rows
  b.columns = {{"Nome", "", 0, 8}};
  struct Step { int key; long pos; int screenRow; } steps[] = {
      {key::Down, 1, 1},  {key::PgDn, 3, 3},  // last row on the screen
      {key::PgDn, 6, 3},                     // already there: a page further
      {key::PgUp, 3, 0},                     // first row on the screen
      {key::Ctrl | key::PgDn, 9, 3}, {key::Down, 9, 3},  // the end: Down stays
      {key::Ctrl | key::PgUp, 0, 0}, {key::Up, 0, 0},
  };
  for (auto& st : steps) {
    b.draw();
    EXPECT_TRUE(b.handle(st.key)) << key::name(st.key);
    b.draw();
    EXPECT_EQ(src.pos, st.pos) << key::name(st.key);
    EXPECT_EQ(b.screenRow(), st.screenRow) << key::name(st.key);
  }
  EXPECT_FALSE(b.handle(key::Enter));
  EXPECT_FALSE(b.handle(key::Esc));
}

TEST_F(BrowseTest, FrozenColumnStaysWhileTheOthersScroll) {
  VectorSource src(rows);
  Browse b(src, 0, 0, 4, 19);  // 20 columns wide
  b.columns = {{"Nome", "", 0, 6}, {"Valor", "@E 999,999.99", 1, 0}, {"Letra", "", 2, 5}, {"Outra", "", 2, 5}};
  b.frozen = 1;
  b.draw();
  EXPECT_EQ(row(0).substr(0, 17), "Nome   Valor     ");
  b.handle(key::Ctrl | key::End);
  b.draw();
  EXPECT_EQ(b.column(), 3);
  EXPECT_EQ(row(0).substr(0, 7), "Nome   ");  // frozen
  EXPECT_NE(row(0).find("Outra"), std::string::npos);
  EXPECT_EQ(row(0).find("Valor"), std::string::npos);
  b.handle(key::Home);  // first column on the screen
  EXPECT_EQ(b.column(), 0);
  b.handle(key::End);   // last column on the screen
  EXPECT_EQ(b.column(), 3);
  b.handle(key::Ctrl | key::Home);
  b.draw();
  EXPECT_EQ(b.column(), 0);
  EXPECT_NE(row(0).find("Valor"), std::string::npos);
}

TEST_F(BrowseTest, TypeAheadSeeks) {
  VectorSource src(rows);
  Browse b(src, 0, 0, 5, 39);
  b.columns = {{"Nome", "", 0, 8}};
  b.draw();
  b.handle('g');
  EXPECT_EQ(src.pos, 6);
  b.handle('x');  // "gx" matches nothing: stays, with a beep
  EXPECT_EQ(src.pos, 6);
  EXPECT_EQ(drv.bells, 1);
  EXPECT_EQ(b.seekText(), "g");
  b.handle(key::Up);  // any other key starts a new search
  b.handle('d');
  EXPECT_EQ(src.pos, 3);
}

TEST_F(BrowseTest, AppendRowWhenAsked) {
  VectorSource src({rows[0], rows[1]});
  Browse b(src, 0, 0, 5, 39);
  b.columns = {{"Nome", "", 0, 8}};
  b.draw();
  b.handle(key::Down);
  b.handle(key::Down);  // past the last row: nothing without an append row
  EXPECT_EQ(src.rows.size(), 2u);
  EXPECT_FALSE(b.onAppendRow());
  b.appendRow = true;
  b.handle(key::Down);
  EXPECT_TRUE(b.onAppendRow());
  EXPECT_EQ(src.rows.size(), 3u);
  EXPECT_EQ(src.pos, 2);
  b.draw();
  EXPECT_EQ(b.screenRow(), 2);
  EXPECT_EQ(row(4).substr(0, 8), std::string(8, ' '));
}

TEST_F(BrowseTest, RunReturnsTheFirstKeyThatIsNotTheBrowses) {
  VectorSource src(rows);
  Browse b(src, 0, 0, 5, 39);
  b.columns = {{"Nome", "", 0, 8}};
  drv.keys({key::Down, key::Down, key::Enter});
  EXPECT_EQ(b.run().key, key::Enter);
  EXPECT_EQ(src.pos, 2);
  VectorSource empty({});
  Browse e(empty, 0, 0, 5, 39);
  e.columns = {{"Nome", "", 0, 8}};
  drv.keys({key::Down, key::PgDn, key::Ctrl | key::PgDn, key::Esc});
  EXPECT_EQ(e.run().key, key::Esc);
}

}  // namespace
}  // namespace tx::screen
