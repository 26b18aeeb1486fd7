// Command 13 in the headless screen: the chosen return is checked, its notes saved (the personal
// note kept) and listed; read back with dbfread.
#include "shell_fixture.h"
#include "tx/entry/blank_return.h"
#include "tx/entry/return_tables.h"
#include "tx/store/code_lists.h"

namespace tx::shell::testing {
namespace {

using screen::Event;
namespace key = screen::key;

class PendencyCommand : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    std::string why;
    ASSERT_TRUE(installCodeLists(prog, nullptr, &why)) << why;
    openConfig();
    ASSERT_TRUE(SAI_ABRE(50));
    registerDataFolder();
  }
};

TEST_F(PendencyCommand, ChecksTheChosenReturnSavesAndListsItsNotes) {
  ReturnData d;
  d.cpf = "11144477735";
  for (int n : {9, 1}) entry::applyBlankReturn(d.add(n), clock());
  d.single(9)->set("NOMECONTR", std::string("ANA LIMA"));
  Record& note = d.add(11);
  note.set("NOTAS", std::string("Ligar para a cliente"));
  for (const auto& o : entry::writeReturns({d})) ASSERT_EQ(o.error, "") << o.cpf;

  // the CPF, Enter; the counts' box, Enter; the notes list, Esc; the prompt, Esc
  drv.type("11144477735").keys({Event(key::Enter), Event(key::Enter), Event(key::Esc), Event(key::Esc)});
  MENUSELECT(13);
  EXPECT_TRUE(drv.script.empty());
  EXPECT_TRUE(everShown("Conferido.  Resultado"));
  EXPECT_TRUE(everShown("Falta o numero do titulo de eleitor"));  // in the notes list

  const nlohmann::json notes = dbfRecords(data + "IMP1122.DBF");
  int personal = 0, voter = 0;
  for (const auto& n : notes) {
    personal += n.value("NOTAS", "") == "Ligar para a cliente";
    voter += n.value("OBSERV", "") == "Falta o numero do titulo de eleitor";
  }
  EXPECT_EQ(personal, 1) << notes.dump();
  EXPECT_EQ(voter, 1) << notes.dump();

  // a second run replaces the check's notes
  drv.type("11144477735").keys({Event(key::Enter), Event(key::Enter), Event(key::Esc), Event(key::Esc)});
  MENUSELECT(13);
  EXPECT_EQ(dbfRecords(data + "IMP1122.DBF").size(), notes.size());
}

}  // namespace
}  // namespace tx::shell::testing
