// The marking list over the register of a data folder: keys through the headless screen, the
// marks read back from IMP09 by dbfread.
#include "tx/entry/marking_list.h"

#include <map>

#include "editing_fixture.h"
#include "tx/screen/screen.h"
#include "tx/screen/windows.h"

namespace tx::entry::testing {
namespace {

using screen::Event;
namespace key = screen::key;

class MarkingListTest : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    session = std::make_unique<screen::ScreenSession>(drv);
    // Names out of CPF order: the list opens in name order.
    store({sampleReturn("52998224725", "CARLA DIAS", 0, 0, 0), sampleReturn("11144477735", "ANA LIMA", 0, 0, 0),
           sampleReturn("39053344705", "BRUNO COSTA", 0, 0, 0)});
  }
  void TearDown() override {
    session.reset();
    EditingTest::TearDown();
  }
  // CPF -> mark, as dbfread reads the register.
  std::map<std::string, std::string> marks() {
    std::map<std::string, std::string> m;
    for (const auto& r : dbfRecords(table(9))) m[r.value("CPF", "")] = r.value("IMPRE", "");
    return m;
  }
  bool shown(const std::string& text) {
    for (const auto& s : drv.shots)
      for (int r = screen::kMenuRow; r <= screen::kStatusRow; ++r)
        if (s.rowText(r).find(text) != std::string::npos) return true;
    return false;
  }
  bool run(int section = 51, int variant = 3) {
    return markRegister(registerMarking(section, variant, [](int code) { return "STATUS " + std::to_string(code); }));
  }

  screen::HeadlessDriver drv;
  std::unique_ptr<screen::ScreenSession> session;
};

TEST(MarkTyped, OnlySimNaoOrBlankAreMarks) {
  struct Case {
    const char* typed;
    bool ok;
    const char* mark;
  } cases[] = {{"S", true, "S"}, {"s", true, "S"}, {"n", true, "N"}, {" ", true, ""}, {"X", false, "X"}};
  for (const auto& c : cases) {
    MarkTyped m = typedMark(c.typed);
    EXPECT_EQ(m.ok, c.ok) << c.typed;
    EXPECT_EQ(m.mark, c.mark) << c.typed;
    EXPECT_EQ(m.message.empty(), c.ok) << c.typed;
  }
}

TEST_F(MarkingListTest, TypedMarksGoToTheRowsInNameOrderAndMoveDown) {
  drv.type("S").keys({key::Enter});  // ANA LIMA, then the cursor is on BRUNO COSTA
  drv.type("n").keys({key::Enter});  // BRUNO COSTA
  drv.type("s").keys({key::Enter});  // CARLA DIAS
  drv.keys({key::Esc});
  ASSERT_TRUE(run());
  EXPECT_TRUE(drv.script.empty());
  EXPECT_EQ(marks(), (std::map<std::string, std::string>{
                         {"11144477735", "S"}, {"39053344705", "N"}, {"52998224725", "S"}}));
  EXPECT_TRUE(shown("Seleciona declaração"));
  EXPECT_TRUE(shown("STATUS 2"));  // a new return's status
  EXPECT_TRUE(shown("Alt + Marca todos"));
}

TEST_F(MarkingListTest, AWrongLetterIsRefusedAndTheMarkStays) {
  drv.type("X").keys({key::Enter});  // refused: the notice, the cursor stays in the mark
  drv.keys({key::Enter});            // closes the notice
  drv.keys({key::Esc});              // leaves the mark as it was
  drv.keys({key::Esc});
  ASSERT_TRUE(run());
  EXPECT_TRUE(shown("Marque com S (sim) ou N (não)."));
  for (const auto& [cpf, mark] : marks()) EXPECT_EQ(mark, "") << cpf;
}

TEST_F(MarkingListTest, AllMarkedAndUnmarkedThenOneByCpfOrder) {
  drv.keys({Event(key::alt('='))});
  drv.keys({key::Esc});
  ASSERT_TRUE(run(54, 0));
  EXPECT_EQ(marks(), (std::map<std::string, std::string>{
                         {"11144477735", "S"}, {"39053344705", "S"}, {"52998224725", "S"}}));
  EXPECT_TRUE(shown("Quota IR"));

  drv.shots.clear();
  drv.keys({Event(key::alt('-')), Event(key::F(2))});  // all "N", then CPF order
  drv.keys({key::Down}).type("S").keys({key::Enter, key::Esc});
  ASSERT_TRUE(run(51, 1));
  EXPECT_EQ(marks(), (std::map<std::string, std::string>{
                         {"11144477735", "N"}, {"39053344705", "S"}, {"52998224725", "N"}}));
  EXPECT_TRUE(shown("Excluir declaração"));
  EXPECT_TRUE(shown("Elim."));
  EXPECT_EQ(registerCpfs(true), std::vector<std::string>{"39053344705"});
}

TEST_F(MarkingListTest, TheImportsFilesAreMarkedInTheirOwnList) {
  const std::vector<FileFound> files = {{"52998224725", "CARLA DIAS", "52998224725-IRPF.DEC", "ORIGI 2022"},
                                        {"11144477735", "ANA LIMA", "11144477735-IRPF.DEC", "ORIGI 2022"},
                                        {"39053344705", "BRUNO COSTA", "39053344705-IRPF.DBK", "Pre 2021"}};
  drv.keys({Event(key::F(2))});                // CPF order: ANA, BRUNO, CARLA
  drv.keys({key::Down}).type("S").keys({key::Enter});  // BRUNO
  drv.type("S").keys({key::Enter, key::Esc});  // CARLA
  EXPECT_EQ(markFiles(files), (std::vector<bool>{true, false, true}));
  EXPECT_TRUE(shown("Pre 2021"));
  nlohmann::json list = dbfRecords(catalogueEntry(70)->path() + ".DBF");
  ASSERT_EQ(list.size(), 3u) << list.dump();
  EXPECT_EQ(list[0]["NOMEARQ"], "52998224725-IRPF.DEC");
  EXPECT_EQ(list[0]["IMPRE"], "S");
  EXPECT_EQ(list[1]["IMPRE"], "");
  // a second import starts from an empty list
  drv.keys({key::Esc});
  EXPECT_EQ(markFiles({files[1]}), std::vector<bool>{false});
}

}  // namespace
}  // namespace tx::entry::testing
