// The start-up check ABERTURA(0): the terminal's folder list, the shared tables, a second instance.
#include <gtest/gtest.h>

#include "catalogue_fixture.h"

namespace tx::cattest {
namespace {

using StartupCheckTest = StoreFolders;

TEST_F(StartupCheckTest, AFreshProgramFolderPassesAndListsTheProgramFolder) {
  installCodeLists();
  ASSERT_TRUE(ABERTURA(0));
  // Only the folder list stays open, selected.
  EXPECT_EQ(workAreas().openAreas(), std::vector<int>{50});
  EXPECT_EQ(workAreas().selected(), 50);
  EXPECT_EQ(workAreas().table(50)->mode(), OpenMode::Exclusive);
  // The lists the system makes itself were created on the way.
  for (const char* f : {"AUXBENS.DBF", "AUXPAG.DBF", "LisErro.DBF", "DIRET05.DBF", "DIRET05.cdx"})
    EXPECT_TRUE(fs::exists(prog + f)) << f;
  workAreas().closeAll();
  auto list = readWithDbfread(prog + "DIRET05.DBF");
  ASSERT_EQ(list["records"].size(), 1u);
  EXPECT_EQ(list["records"][0], nlohmann::json({{"SELEC", "S"}, {"DIRETOR", prog.substr(0, prog.size() - 1)}}));
  EXPECT_TRUE(rec.notices.empty());
}

TEST_F(StartupCheckTest, FoldersDeletedOnDiskLeaveTheListAndAnEmptyListGetsTheProgramFolder) {
  installCodeLists();
  std::string kept1 = root + "/Clientes A", gone = root + "/Clientes B", kept2 = root + "/clientes c";
  fs::create_directories(kept1);
  fs::create_directories(kept2);
  struct Case {
    std::vector<std::pair<std::string, std::string>> before;  // SELEC, DIRETOR
    std::vector<std::pair<std::string, std::string>> after;
  } cases[] = {
      {{{"N", kept1}, {"S", gone}, {"N", kept2}}, {{"N", kept1}, {"N", kept2}}},
      {{{"S", gone}}, {{"S", prog.substr(0, prog.size() - 1)}}},
      {{{"S", kept2}}, {{"S", kept2}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.before.size());
    fs::remove(prog + "DIRET05.DBF");
    fs::remove(prog + "DIRET05.cdx");
    ASSERT_TRUE(ABERTURA(50));
    for (const auto& [sel, dir] : k.before) append({{"SELEC", sel}, {"DIRETOR", dir}});
    workAreas().closeAll();

    ASSERT_TRUE(ABERTURA(0));
    workAreas().closeAll();
    auto list = readWithDbfread(prog + "DIRET05.DBF");
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& r : list["records"]) got.emplace_back(r["SELEC"], r["DIRETOR"]);
    EXPECT_EQ(got, k.after);
  }
}

TEST_F(StartupCheckTest, SaiAbreKeepsTheFolderListOpenAndNeverEmpty) {
  ASSERT_TRUE(ABERTURA(50));
  Table* list = workAreas().table(50);
  list->goTop();
  EXPECT_TRUE(list->eof());
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(SAI_ABRE(50));
    EXPECT_EQ(workAreas().table(50), list);  // already open exclusively: not reopened
    EXPECT_EQ(workAreas().selected(), 50);
    int n = 0;
    for (list->goTop(); !list->eof(); list->skip()) ++n;
    EXPECT_EQ(n, 1);
  }
  EXPECT_TRUE(SAI_ABRE(42));  // other numbers leave the areas alone
  EXPECT_EQ(workAreas().openAreas(), std::vector<int>{50});
}

TEST_F(StartupCheckTest, AMissingCodeListFailsTheCheck) {
  installCodeLists();
  fs::remove(prog + "CODDIVI.DBF");
  EXPECT_EQ(startupCheck(), StartupCheck::TableFailed);
  EXPECT_FALSE(fs::exists(prog + "CODDIVI.DBF"));
  EXPECT_TRUE(workAreas().openAreas().empty());
  // STATUS alone may be missing.
  ASSERT_TRUE(Table::create(prog + "CODDIVI.DBF", *layoutFor(48)));
  fs::remove(prog + "STATUS.DBF");
  rec.notices.clear();
  EXPECT_TRUE(ABERTURA(0));
}

TEST_F(StartupCheckTest, ASecondInstanceOfTheSameTerminalFails) {
  installCodeLists();
  struct Case {
    const char* otherTerminal;
    StartupCheck expected;
  } cases[] = {{"05", StartupCheck::TerminalInUse}, {"06", StartupCheck::Ok}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.otherTerminal);
    rec.notices.clear();
    ChildProcess other({probePath(), "startup", prog, k.otherTerminal});
    ASSERT_TRUE(other.started());
    ASSERT_EQ(other.readLine(), "ok");
    EXPECT_EQ(startupCheck(), k.expected);
    // The caller words the failure; the check itself shows nothing.
    EXPECT_TRUE(rec.notices.empty());
    other.closeInput();
    EXPECT_EQ(other.wait(), 0);
    // Once the other instance has ended, this terminal starts.
    workAreas().closeAll();
    EXPECT_TRUE(ABERTURA(0));
    workAreas().closeAll();
  }
}

}  // namespace
}  // namespace tx::cattest
