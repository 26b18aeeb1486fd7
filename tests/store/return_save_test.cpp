// The save of returns: every table or none, waits only for other terminals, the journal left by
// a failed or interrupted save, deleted records packed past their share.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include "catalogue_fixture.h"
#include "tx/store/return_save.h"

namespace tx::cattest {
namespace {

const std::vector<int> kTables = {1, 2, 5, 9, 14};

// The field a test writes its version mark into: the first text field of 6 or more characters.
std::string markField(int n) {
  for (const auto& f : layoutFor(n)->fields)
    if (f.type == FieldType::Character && f.width >= 6 && f.name != "CPF") return f.name;
  return "";
}

// A return whose records in kTables carry `mark` (`copies` records in the list tables).
ReturnData version(const std::string& cpf, const std::string& mark, int copies = 1) {
  ReturnData r;
  r.cpf = cpf;
  for (int n : kTables) {
    for (int k = 0; k < (n == 1 || n == 9 ? 1 : copies); ++k) {
      Record& rec = r.add(n);
      rec.set(markField(n), mark);
    }
  }
  return r;
}

class ReturnSaveTest : public StoreFolders {
 protected:
  std::string tablePath(int n) { return catalogueEntry(n)->path() + ".DBF"; }

  // The marks of `cpf` in table `n`, as dbfread reads them.
  std::vector<std::string> marks(int n, const std::string& cpf) {
    std::vector<std::string> out;
    if (!read_.count(n)) read_[n] = readWithDbfread(tablePath(n));
    const nlohmann::json& t = read_[n];
    EXPECT_TRUE(t.is_object()) << "dbfread could not read " << tablePath(n);
    if (!t.is_object()) return out;
    for (const auto& r : t["records"])
      if (r.value("CPF", "") == cpf) out.push_back(r.value(markField(n), ""));
    return out;
  }

  // True when every table holds exactly `mark`'s records of `cpf`.
  void expectVersion(const std::string& cpf, const std::string& mark, int copies = 1) {
    for (int n : kTables) {
      std::vector<std::string> want(n == 1 || n == 9 ? 1 : copies, mark);
      EXPECT_EQ(marks(n, cpf), want) << "table " << n << " of " << cpf;
    }
  }

  Status save(const std::vector<ReturnData>& returns, std::vector<std::string>* rejected = nullptr) {
    read_.clear();
    std::vector<std::string> ignored;
    ReturnSave s;
    Status st = s.take();
    if (!st) return st;
    return s.commit(returns, rejected ? rejected : &ignored);
  }

  uint32_t recCount(int n) {
    Status st;
    auto t = Table::open(tablePath(n), OpenMode::Shared, &st);
    return t ? t->recCount() : 0;
  }

  std::string journalPath() { return work + "SALVA05.JOR"; }
  // A journal waiting to be finished (the file stays, emptied, between saves).
  bool journalPending() { return fs::exists(journalPath()) && fs::file_size(journalPath()) > 0; }

  std::map<int, nlohmann::json> read_;  // tables read back since the last save
};

TEST_F(ReturnSaveTest, ReplacesEveryTableOfTheTaxpayerAndNobodyElse) {
  ASSERT_TRUE(save({version("11111111111", "ANTIGO"), version("22222222222", "OUTRO")}));
  ASSERT_TRUE(save({version("11111111111", "NOVO", 2)}));
  expectVersion("11111111111", "NOVO", 2);
  expectVersion("22222222222", "OUTRO");
  EXPECT_FALSE(journalPending());
  EXPECT_TRUE(rec.notices.empty());
}

// A damaged table stops the save before anything changes, at once, naming itself.
TEST_F(ReturnSaveTest, DamagedTableStopsTheSaveAtOnceAndNothingChanges) {
  ASSERT_TRUE(save({version("11111111111", "ANTIGO")}));
  {
    std::fstream f(tablePath(5), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(8);
    f.write("\xff\xff\xff\xff", 4);  // header and record lengths that cannot be
  }
  Status st = save({version("11111111111", "NOVO", 2)});
  EXPECT_EQ(st.code, Status::Corrupt) << st.message;
  EXPECT_NE(st.message.find("IMP0522"), std::string::npos) << st.message;
  EXPECT_EQ(rec.pausedMs, 0);
  for (int n : {1, 2, 9, 14}) EXPECT_EQ(marks(n, "11111111111"), std::vector<std::string>{"ANTIGO"}) << n;
}

// Another terminal holding a table: the save waits with its message, and Esc (or the time
// limit) ends the wait with nothing changed.
TEST_F(ReturnSaveTest, WaitsOnlyWhileAnotherTerminalHoldsATable) {
  ASSERT_TRUE(save({version("11111111111", "ANTIGO")}));
  ChildProcess holder({probePath(), "lock-table", tablePath(14)});
  ASSERT_EQ(holder.readLine(), "locked");

  rec.escAfterPolls = 3;
  Status st = save({version("11111111111", "NOVO")});
  EXPECT_EQ(st.code, Status::Busy);
  EXPECT_NE(st.message.find("IMP1422"), std::string::npos) << st.message;
  EXPECT_NE(std::find(rec.messageLines.begin(), rec.messageLines.end(), "Aguardando outro Terminal carregar dados..."),
            rec.messageLines.end());

  rec.escAfterPolls = -1;
  rec.pausedMs = 0;
  st = save({version("11111111111", "NOVO")});
  EXPECT_EQ(st.code, Status::Busy);
  EXPECT_EQ(rec.pausedMs, ReturnSave::kWaitSeconds * 1000L);
  expectVersion("11111111111", "ANTIGO");

  holder.closeInput();
  holder.wait();
  ASSERT_TRUE(save({version("11111111111", "NOVO")}));
  expectVersion("11111111111", "NOVO");
}

// A value that does not fit leaves out only its return, saying which field.
TEST_F(ReturnSaveTest, ValueThatDoesNotFitLeavesOutOnlyItsReturn) {
  ReturnData bad = version("22222222222", "RUIM");
  bad.tables[2][0].set(markField(2), std::string(300, 'X'));
  std::vector<std::string> rejected;
  ASSERT_TRUE(save({version("11111111111", "BOM"), bad}, &rejected));
  EXPECT_EQ(rejected[0], "");
  EXPECT_NE(rejected[1].find("IMP02"), std::string::npos) << rejected[1];
  expectVersion("11111111111", "BOM");
  for (int n : kTables) EXPECT_TRUE(marks(n, "22222222222").empty()) << n;
}

// Old records stay marked deleted until they pass the pack share; then the table is packed.
TEST_F(ReturnSaveTest, PacksATableOnlyWhenItsDeletedRecordsPassTheirShare) {
  std::vector<ReturnData> all;
  for (int i = 0; i < 10; ++i) all.push_back(version(std::string(10, '0') + std::to_string(i), "V0"));
  ASSERT_TRUE(save(all));
  ASSERT_EQ(recCount(2), 10u);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(save({version(std::string(10, '0') + std::to_string(i), "V1")}));
  EXPECT_EQ(recCount(2), 13u);  // 3 of 13 deleted: kept
  ASSERT_TRUE(save({version("00000000003", "V1")}));
  EXPECT_EQ(recCount(2), 10u);  // 4 of 14 passed the share: packed
  for (int i = 0; i < 10; ++i) expectVersion(std::string(10, '0') + std::to_string(i), i < 4 ? "V1" : "V0");
}

// A save that fails on the way (the disk refuses to grow a file: the journal, then each table
// in turn as the limit rises) says why and leaves the old return: at once or, when even the way
// back fails, after the terminal's next save.
TEST_F(ReturnSaveTest, SaveFailingAtAnyStepLeavesTheOldReturn) {
  std::vector<ReturnData> filler;
  for (int i = 0; i < 60; ++i) filler.push_back(version("9999999" + std::to_string(1000 + i), "CHEIO", 3));
  ASSERT_TRUE(save(filler));
  ASSERT_TRUE(save({version("11111111111", "ANTIGO")}));
  std::set<uintmax_t> limits = {4096};
  for (int n : kTables) limits.insert(fs::file_size(tablePath(n)) + 10);
  for (uintmax_t limit : limits) {
    SCOPED_TRACE(limit);
    fs::remove(work + "child.txt");
    pid_t pid = fork();
    if (pid == 0) {
      signal(SIGXFSZ, SIG_IGN);
      rlimit rl{limit, limit};
      setrlimit(RLIMIT_FSIZE, &rl);
      Status st = save({version("11111111111", "NOVO", 3)});
      rl = {RLIM_INFINITY, RLIM_INFINITY};
      setrlimit(RLIMIT_FSIZE, &rl);
      std::ofstream(work + "child.txt") << st.code << " " << st.message;
      _exit(0);
    }
    int wst = 0;
    waitpid(pid, &wst, 0);
    std::ifstream in(work + "child.txt");
    std::string said((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(said.substr(0, 2), std::to_string(Status::IoError) + " ") << said;
    EXPECT_NE(said.find("Não foi possível"), std::string::npos) << said;
    ASSERT_TRUE(finishUnfinishedSave());
    read_.clear();
    EXPECT_FALSE(journalPending());
    expectVersion("11111111111", "ANTIGO");
  }
}

// A journal left by a save killed after it decided is finished by the next save of the
// terminal; one torn while it was written (the save never decided) is dropped.
TEST_F(ReturnSaveTest, NextSaveFinishesWhatACrashLeft) {
  std::vector<ReturnData> filler;
  for (int i = 0; i < 60; ++i) filler.push_back(version("9999999" + std::to_string(1000 + i), "CHEIO", 3));
  ASSERT_TRUE(save(filler));
  ASSERT_TRUE(save({version("11111111111", "ANTIGO"), version("22222222222", "ANTIGO")}));
  uintmax_t largest = 0;
  for (int n : kTables) largest = std::max(largest, fs::file_size(tablePath(n)));
  pid_t pid = fork();
  if (pid == 0) {
    ReturnSave s;
    std::vector<std::string> rejected;
    if (!s.take()) _exit(1);
    // killed (SIGXFSZ) by the first write that grows the largest table, after the journal
    signal(SIGXFSZ, SIG_DFL);
    rlimit rl{largest + 10, largest + 10};
    setrlimit(RLIMIT_FSIZE, &rl);
    (void)s.commit({version("11111111111", "NOVO", 4)}, &rejected);
    _exit(2);
  }
  int wst = 0;
  waitpid(pid, &wst, 0);
  ASSERT_TRUE(WIFSIGNALED(wst)) << wst;
  ASSERT_TRUE(journalPending());
  // the half-done save is finished by this terminal's next save, before its own change
  ASSERT_TRUE(save({version("22222222222", "DOIS")}));
  expectVersion("11111111111", "NOVO", 4);
  expectVersion("22222222222", "DOIS");

  std::ofstream(journalPath()) << "TXDIARIO1\nF\nlixo";  // torn while it was written
  ASSERT_TRUE(finishUnfinishedSave());
  EXPECT_FALSE(journalPending());
  read_.clear();
  expectVersion("22222222222", "DOIS");
}

}  // namespace
}  // namespace tx::cattest
