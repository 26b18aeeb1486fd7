// Following a pending note from the notes list of an open return: the list of its data opens on
// the note's row and column (keys through the headless screen, the work copies read back by
// dbfread).
#include <gtest/gtest.h>

#include "editing_fixture.h"
#include "tx/entry/pendency_check.h"
#include "tx/entry/section_editor.h"
#include "tx/screen/screen.h"
#include "tx/screen/windows.h"

namespace tx::entry::testing {
namespace {

using screen::Event;
namespace key = screen::key;

const std::string kCpf = "11144477735";

class NoteJump : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    session = std::make_unique<screen::ScreenSession>(drv);
  }
  void TearDown() override {
    (void)takeFollowedNote();
    (void)takeFollowedCell();
    session.reset();
    EditingTest::TearDown();
  }
  // A return of three assets and one note of the check that leads to `record` and `column` of
  // the assets list.
  void open(int record, int column) {
    ReturnData d = sampleReturn(kCpf, "ANA", 3, 0, 0);
    Record& n = d.add(11);
    n.set("OBSERV", std::string("Verifique o valor de R$ 0,01 na Declaracao de Bens - Item 2"));
    n.set("CODERR", Decimal(99));
    n.set("PAGINA", Decimal(5));
    n.set("REGIS", Decimal(record));
    n.set("OPCIR", Decimal(51));
    n.set("COLUN", Decimal(column));
    store({d});
    ASSERT_TRUE(INIC_VAR(kCpf, false, false, ret, {}));
  }
  // Ctrl+Enter on the note in the notes list; the screen it leads to.
  std::optional<ScreenAt> follow() {
    ret.OPCIR_1 = 62;
    drv.keys({key::CtrlJ});
    EXPECT_EQ(EDITA(11, 0, ret), SectionExit::Key);
    EXPECT_EQ(screen::vars().ULTTECLA, key::CtrlJ);
    auto at = takeFollowedNote();
    if (at) ret.OPCIR_1 = at->OPCIR_1;
    return at;
  }
  // The end-of-year value of each asset in the work copy, by description.
  std::map<std::string, std::string> values() {
    std::map<std::string, std::string> v;
    for (const auto& r : dbfRecords(workCopyEntry(4)->path() + ".DBF")) v[r.value("I7_2", "")] = r.value("I7_4", "");
    return v;
  }

  screen::HeadlessDriver drv;
  std::unique_ptr<screen::ScreenSession> session;
  OpenReturn ret;
};

TEST_F(NoteJump, TheAssetsListOpensOnTheNotesRecordAndColumn) {
  open(2, 4);  // the second asset, its value at the end of the year
  ASSERT_EQ(follow(), (ScreenAt{5, 51}));
  drv.type("7500");
  drv.keys({key::Enter, key::Esc});
  (void)EDITA(5, 0, ret);
  const auto v = values();
  EXPECT_EQ(v.at("BEM 2"), "7500.00");
  EXPECT_EQ(v.at("BEM 1"), "1000.00");
  EXPECT_EQ(v.at("BEM 3"), "3000.00");
}

TEST_F(NoteJump, TheCellIsTakenOnceAndOnlyByTheListOfItsPage) {
  open(3, 4);
  ASSERT_EQ(follow(), (ScreenAt{5, 51}));
  // another page's list opens as usual and uses up the jump
  ret.OPCIR_1 = 43;
  drv.keys({key::Esc});
  (void)EDITA(4, 0, ret);
  ret.OPCIR_1 = 51;
  EXPECT_EQ(takeFollowedCell(), std::nullopt);

  // the third record and fourth column, as positions of the list
  ASSERT_EQ(follow(), (ScreenAt{5, 51}));
  EXPECT_EQ(takeFollowedCell(), (NoteCell{51, 2, 3}));
}

TEST_F(NoteJump, ANoteWithoutARecordLeadsToTheScreenOnly) {
  open(0, 4);
  ASSERT_EQ(follow(), (ScreenAt{5, 51}));
  EXPECT_EQ(takeFollowedCell(), std::nullopt);
}

}  // namespace
}  // namespace tx::entry::testing
