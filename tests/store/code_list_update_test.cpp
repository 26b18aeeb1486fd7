// Upgrading a program folder's code lists: a table installed from an earlier list and never edited
// becomes the current list, an edited one stays and the operator is told; read back with dbfread.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "store_test_util.h"
#include "tx/store/catalogue.h"
#include "tx/store/code_lists.h"
#include "tx/store/layouts.h"
#include "tx/store/maintenance.h"
#include "recording_operator.h"
#include "tx/store/table.h"

namespace tx {
namespace {

namespace fs = std::filesystem;
using testing::mustOpen;
using testing::runPython;
using testing::ScratchDir;

// Lists as an earlier version shipped them (copies of that version's data files).
const std::string kEarlier = std::string(TX_TEST_HELPERS) + "/earlier_lists/";

class CodeListUpgrade : public ::testing::Test {
 protected:
  void SetUp() override {
    StoreContext& c = storeContext();
    saved_ = c;
    c.ARQDEF = dir.path() + "/";
    c.LOCARQ = dir.path() + "/";
    c.LOCTRAB = dir.path() + "/";
    c.NUSU = "07";
    c.MOS_MENS = false;
    rec.realPause = false;
    setOperator(&rec);
  }
  void TearDown() override {
    workAreas().closeAll();
    setOperator(nullptr);
    storeContext() = saved_;
  }

  // Table `name` as the earlier version installed it.
  void installEarlier(const std::string& name) {
    const Layout* l = layoutNamed(name);
    CodeListResult rows = loadCodeListFile(kEarlier + name + ".txt", *l);
    ASSERT_TRUE(rows.ok) << rows.message;
    ASSERT_TRUE(Table::createWith(dir / (name + ".DBF"), *l, rows.rows));
  }

  bool told(const std::vector<std::string>& lines) const {
    for (const auto& n : rec.notices)
      if (n.lines == lines) return true;
    return false;
  }

  ScratchDir dir;
  RecordingOperator rec;
  StoreContext saved_;
};

TEST_F(CodeListUpgrade, UntouchedEarlierListIsReplacedEditedOneIsKeptAndTold) {
  installEarlier("DESPESA");
  installEarlier("CODDIVI");
  {  // the office adds a debt code of its own
    auto t = mustOpen(dir / "CODDIVI.DBF", OpenMode::Exclusive);
    ASSERT_TRUE(t->tryAppend());
    ASSERT_TRUE(t->put("CODDIV", Decimal(17)));
    ASSERT_TRUE(t->put("DESCDIV", std::string("Dívida própria do escritório")));
    ASSERT_TRUE(t->unlock());
  }
  std::ofstream(dir / "DESPESA.cdx") << "an index of the earlier table";
  std::string err;
  ASSERT_TRUE(installCodeLists(dir.path(), nullptr, &err)) << err;  // the rest, current

  std::vector<std::string> folders;
  ATUALIZA_BASE(folders);
  EXPECT_EQ(NARQCORR, 1);
  EXPECT_TRUE(told({"DESPESA.DBF Atualizado"}));
  EXPECT_TRUE(told({"A tabela CODDIVI foi alterada neste escritório e foi mantida.",
                    "Confira os códigos com a lista desta versão."}));
  EXPECT_FALSE(told({"Todos Arquivos já estão atualizados"}));
  EXPECT_FALSE(fs::exists(dir / "DESPESA.cdx"));
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_NE(e.path().filename().string()[0], '~') << "scratch file left: " << e.path();

  int rc = 0;
  std::string out = runPython(
      "import dbfread\n"
      "def rows(n):\n"
      "    return list(dbfread.DBF('" +
          dir.path() +
          "/' + n + '.DBF', encoding='cp850', char_decode_errors='strict'))\n"
          "d = {int(r['CODDES']): r['DESCDOA'] for r in rows('DESPESA')}\n"
          "print(len(d), d[11], '|', d[16], '|', d[43], '|', d[44], '|', 24 in d)\n"
          "v = {int(r['CODDIV']): r['DESCDIV'] for r in rows('CODDIVI')}\n"
          "print(len(v), v[15], '|', v[17])\n",
      &rc);
  ASSERT_EQ(rc, 0) << out;
  EXPECT_EQ(out, std::to_string(loadCodeList("DESPESA").rows.size()) +
                     " Dentistas no Brasil | Dentistas no exterior | Incentivo ao desporto | "
                     "Doações em 2021 - Estatuto do Idoso | False\n"
                     "7 Pessoas físicas | Dívida própria do escritório\n");

  // Once current, the table is left alone; the edited one is still kept.
  CodeListUpdate again = updateCodeLists(dir.path());
  EXPECT_TRUE(again.replaced.empty());
  EXPECT_TRUE(again.created.empty());
  EXPECT_EQ(again.kept, std::vector<std::string>{"CODDIVI"});
  EXPECT_TRUE(again.failed.empty());
}

TEST_F(CodeListUpgrade, ListOpenOnAnotherTerminalIsNotReplaced) {
  installEarlier("DESPESA");
  std::string err;
  ASSERT_TRUE(installCodeLists(dir.path(), nullptr, &err)) << err;
  int go[2], ready[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(ready), 0);
  pid_t pid = fork();
  if (pid == 0) {  // another terminal with the list open
    Status st;
    auto t = Table::open(dir / "DESPESA.DBF", OpenMode::Shared, &st);
    char c = t ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    (void)!read(go[0], &c, 1);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  CodeListUpdate u = updateCodeLists(dir.path());
  (void)!write(go[1], &c, 1);
  waitpid(pid, nullptr, 0);
  EXPECT_TRUE(u.replaced.empty());
  EXPECT_EQ(u.failed, std::vector<std::string>{"DESPESA: Programa aberto em outro terminal?"});
  auto t = mustOpen(dir / "DESPESA.DBF");
  EXPECT_EQ(t->recCount(),
            loadCodeListFile(kEarlier + "DESPESA.txt", *layoutNamed("DESPESA")).rows.size());

  // Once the other terminal has left, the next upgrade replaces it.
  t.reset();
  u = updateCodeLists(dir.path());
  EXPECT_EQ(u.replaced, std::vector<std::string>{"DESPESA"});
}

// A list with memo texts: both files are replaced together and the memos read back whole.
TEST_F(CodeListUpgrade, ListWithMemoTextsIsReplacedWithItsMemoFile) {
  const std::string shippedDir = codeListDir();
  ScratchDir next;  // the data folder of a later version: one help topic more
  fs::create_directories(next / "codes");
  for (const auto& e : fs::directory_iterator(shippedDir))
    fs::copy(e.path(), next / ("codes/" + e.path().filename().string()));
  std::ofstream(next / "codes/HELPTXT.txt", std::ios::app)
      << "NOVIDADE\tTópico novo.\\nSegunda linha.\n";
  {
    const Layout* l = layoutNamed("HELPTXT");
    CodeListResult rows = loadCodeList("HELPTXT");
    ASSERT_TRUE(rows.ok) << rows.message;
    ASSERT_TRUE(Table::createWith(dir / "HELPTXT.DBF", *l, rows.rows));
  }
  setenv("TX_DATA_DIR", next.path().c_str(), 1);
  CodeListUpdate u = updateCodeLists(dir.path());
  unsetenv("TX_DATA_DIR");
  EXPECT_EQ(u.replaced, std::vector<std::string>{"HELPTXT"});
  EXPECT_TRUE(u.failed.empty());
  int rc = 0;
  std::string out = runPython(
      "import dbfread\n"
      "h = {r['NOME']: r['TEXTO'] for r in dbfread.DBF('" +
          dir.path() +
          "/HELPTXT.DBF', encoding='cp850')}\n"
          "print(len(h), repr(h['NOVIDADE']), h['SELIC'].splitlines()[0])\n",
      &rc);
  ASSERT_EQ(rc, 0) << out;
  EXPECT_EQ(out, std::to_string(loadCodeList("HELPTXT").rows.size() + 1) +
                     " 'Tópico novo.\\nSegunda linha.' Taxa Selic mensal.\n");
}

}  // namespace
}  // namespace tx
