// Installing the code list tables into a program folder, read back by an independent .DBF reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "store_test_util.h"
#include "tx/store/code_lists.h"
#include "tx/store/layouts.h"
#include "tx/store/table.h"

namespace tx {
namespace {

using testing::ScratchDir;
using testing::runPython;

TEST(CodeListInstall, CreatesEveryTableWithItsRowsReadableByOtherPrograms) {
  ScratchDir dir;
  std::vector<std::string> created;
  std::string err;
  ASSERT_TRUE(installCodeLists(dir.path(), &created, &err)) << err;
  EXPECT_EQ(created, installedCodeLists());
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_NE(e.path().filename().string()[0], '~') << "temporary file left: " << e.path();

  std::string script =
      "import dbfread\n"
      "def rows(n):\n"
      "    return list(dbfread.DBF('" + dir.path() + "/' + n + '.DBF', encoding='cp850', char_decode_errors='strict'))\n"
      "b = {r['GRUBEM']: r for r in rows('CODBENS')}\n"
      "print('bens', len(b), b['0111']['DESCBENS'], b['0201']['TIPO'], b['0111']['DESCGRUP'])\n"
      "m = [r for r in rows('TABMUNI') if r['CODIBGE'] == '3550308'][0]\n"
      "print('muni', len(rows('TABMUNI')), m['NOMEMUNI'], m['UNIFED'], m['NROMUNI'])\n"
      "h = {r['NOME']: r for r in rows('HELPTXT')}\n"
      "print('help', h['SELIC']['TEXTO'].splitlines()[0])\n"
      "u = rows('UFIRM')\n"
      "print('selic', u[0]['ANOMES'], u[0]['TJM'], u[-1]['ANOMES'])\n"
      "print('vazia', len(rows('ECACIDAD')))\n";
  int rc = 0;
  std::string out = runPython(script, &rc);
  ASSERT_EQ(rc, 0) << out;
  auto count = [](const char* table) { return loadCodeList(table).rows.size(); };
  EXPECT_NE(out.find("bens " + std::to_string(count("CODBENS")) + " Apartamento 2 Bens Imóveis"), std::string::npos)
      << out;
  EXPECT_NE(out.find("muni " + std::to_string(count("TABMUNI")) + " São Paulo SP 7107"), std::string::npos) << out;
  EXPECT_NE(out.find("help Taxa Selic mensal."), std::string::npos) << out;
  EXPECT_NE(out.find("selic 201901 0.54 2023"), std::string::npos) << out;
  EXPECT_NE(out.find("vazia 0"), std::string::npos) << out;
}

TEST(CodeListInstall, AnExistingTableIsKeptAsTheOfficeLeftIt) {
  ScratchDir dir;
  std::string err;
  bool created = false;
  ASSERT_TRUE(installCodeList(dir.path(), "STATUS", &created, &err)) << err;
  EXPECT_TRUE(created);
  {
    Status s;
    auto t = Table::open(dir / "STATUS.DBF", OpenMode::Exclusive, &s);
    ASSERT_TRUE(t) << s.message;
    ASSERT_TRUE(t->tryAppend());
    ASSERT_TRUE(t->put("COD", Decimal(50)));
    ASSERT_TRUE(t->put("DESCRICAO", std::string("Só deste escritório")));
    ASSERT_TRUE(t->unlock());
  }
  ASSERT_TRUE(installCodeList(dir.path(), "STATUS", &created, &err)) << err;
  EXPECT_FALSE(created);
  Status s;
  auto t = Table::open(dir / "STATUS.DBF", OpenMode::Shared, &s);
  ASSERT_TRUE(t) << s.message;
  EXPECT_EQ(t->recCount(), loadCodeList("STATUS").rows.size() + 1);
}

// The bulk writer: the records it writes are the ones the engine reads back (memo texts
// included), and a refused table leaves nothing behind.
TEST(CodeListInstall, TableWrittenWholeReadsBackAndRefusalsLeaveNothing) {
  ScratchDir dir;
  const Layout& help = *layoutNamed("HELPTXT");
  std::vector<Record> rows(3, Record(&help));
  rows[0].set("NOME", std::string("UM"));
  rows[0].set("TEXTO", std::string("Ação\n") + std::string(600, 'x'));  // over one memo block
  rows[1].set("NOME", std::string("DOIS"));                              // no memo
  rows[2].set("NOME", std::string("TRÊS"));
  rows[2].set("TEXTO", std::string("último"));
  ASSERT_TRUE(Table::createWith(dir / "AJUDA", help, rows));
  {
    Status s;
    auto t = Table::open(dir / "AJUDA.DBF", OpenMode::Shared, &s);
    ASSERT_TRUE(t) << s.message;
    ASSERT_EQ(t->recCount(), 3u);
    size_t i = 0;
    for (t->goTop(); !t->eof(); t->skip(), ++i) {
      EXPECT_EQ(t->str("NOME"), rows[i].str("NOME"));
      EXPECT_EQ(t->str("TEXTO"), rows[i].str("TEXTO"));
    }
    EXPECT_EQ(i, 3u);
  }
  Status again = Table::createWith(dir / "AJUDA.DBF", help, rows);
  EXPECT_EQ(again.code, Status::Invalid);
  EXPECT_NE(again.message.find("já existe"), std::string::npos) << again.message;

  const Layout& status = *layoutNamed("STATUS");
  std::vector<Record> bad(1, Record(&status));
  bad[0].set("COD", Decimal(123));  // N(2)
  Status refused = Table::createWith(dir / "STATUS.DBF", status, bad);
  EXPECT_EQ(refused.code, Status::Invalid);
  EXPECT_NE(refused.message.find("COD"), std::string::npos) << refused.message;
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"AJUDA.DBF", "AJUDA.DBT"}));
}

TEST(CodeListInstall, FailuresAreReportedInWords) {
  std::string err;
  bool created = true;
  EXPECT_FALSE(installCodeList("/nonexistent/folder", "STATUS", &created, &err));
  EXPECT_FALSE(created);
  EXPECT_NE(err.find("/nonexistent/folder"), std::string::npos) << err;
  ScratchDir dir;
  EXPECT_FALSE(installCodeList(dir.path(), "NADA", &created, &err));
  EXPECT_NE(err.find("NADA"), std::string::npos) << err;
}

}  // namespace
}  // namespace tx
