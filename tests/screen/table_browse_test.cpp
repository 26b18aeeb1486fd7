// A browse over a real table: active order, filter, type-ahead seek on the index.
#include <unistd.h>

#include <filesystem>

#include "fixture.h"
#include "tx/screen/browse.h"
#include "tx/store/table.h"

namespace tx::screen {
namespace {
using testing::ScreenTest;

class TableBrowseTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    dir = std::filesystem::temp_directory_path() / ("tx-screen-browse-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Layout layout{"PESSOAS", {{"NOME", FieldType::Character, 20, 0}, {"VALOR", FieldType::Numeric, 10, 2}}};
    std::string path = (dir / "PESSOAS.DBF").string();
    ASSERT_TRUE(Table::create(path, layout));
    Status st;
    table = Table::open(path, OpenMode::Exclusive, &st);
    ASSERT_TRUE(table) << st.message;
    const char* names[] = {"Joao", "Ana", "Hugo", "Carla", "Bruno", "Iris", "Eva", "Gina", "Fabio", "Daniel"};
    for (int i = 0; i < 10; ++i) {
      ASSERT_TRUE(table->tryAppend());
      ASSERT_TRUE(table->put("NOME", Value(std::string(names[i]))));
      ASSERT_TRUE(table->put("VALOR", Value(Decimal(i + 1))));
      ASSERT_TRUE(table->unlock());
    }
    ASSERT_TRUE(table->attachIndex((dir / "PESSOAS.cdx").string(), "UPPER(NOME)"));
    table->goTop();
  }
  void TearDown() override {
    table.reset();
    std::filesystem::remove_all(dir);
    ScreenTest::TearDown();
  }
  std::filesystem::path dir;
  std::unique_ptr<Table> table;
};

TEST_F(TableBrowseTest, ShowsTheActiveOrderAndMoves) {
  TableSource src(*table);
  Browse b(src, 0, 0, 5, 39);  // four data rows
  b.columns = {{"Nome", "@!", 0, 10}, {"Valor", "@E 99,999.99", 1, 0}};
  b.draw();
  EXPECT_EQ(row(2).substr(0, 10), "ANA       ");
  EXPECT_EQ(row(5).substr(0, 10), "DANIEL    ");
  b.handle(key::Ctrl | key::PgDn);
  b.draw();
  EXPECT_EQ(table->str("NOME"), "Joao");
  EXPECT_EQ(row(5).substr(0, 4), "JOAO");
  b.handle(key::Down);  // at the end: stays
  EXPECT_EQ(table->str("NOME"), "Joao");
  b.handle(key::Ctrl | key::PgUp);
  b.handle(key::Up);  // at the top: stays
  EXPECT_EQ(table->str("NOME"), "Ana");
  b.handle('g');
  EXPECT_EQ(table->str("NOME"), "Gina");
  b.handle('x');
  EXPECT_EQ(table->str("NOME"), "Gina");
  EXPECT_EQ(drv.bells, 1);
}

TEST_F(TableBrowseTest, FilteredRowsOnly) {
  table->setFilter([](const Table& t) { return t.num("VALOR") > Decimal(5); });
  table->goTop();
  TableSource src(*table);
  Browse b(src, 0, 0, 7, 39);  // six data rows
  b.columns = {{"Nome", "", 0, 10}};
  b.draw();
  std::vector<std::string> shown;
  for (int r = 2; r <= 7; ++r) shown.push_back(row(r).substr(0, 6));
  EXPECT_EQ(shown, (std::vector<std::string>{"Daniel", "Eva   ", "Fabio ", "Gina  ", "Iris  ", "      "}));
  drv.keys({key::PgDn, key::Enter});
  EXPECT_EQ(b.run().key, key::Enter);
  EXPECT_EQ(table->str("NOME"), "Iris");
}

}  // namespace
}  // namespace tx::screen
