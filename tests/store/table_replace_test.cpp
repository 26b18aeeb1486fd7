// Replacing a table's contents (pack, every record replaced): all or nothing under injected disk
// faults at each step, and the table lock kept throughout.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "forked_child.h"
#include "store_test_util.h"
#include "tx/store/table.h"
#include "tx/store/text.h"

namespace tx {
namespace os {
extern int (*g_faultHook)(const char* call);
}
namespace {

using testing::Child;
using testing::F;
using testing::ScratchDir;

Layout codes() {
  Layout l;
  l.name = "C";
  l.fields = {F("COD", FieldType::Character, 6), F("NOME", FieldType::Character, 30), F("V", FieldType::Numeric, 8, 2)};
  return l;
}

const Layout& codesLayout() {
  static const Layout l = codes();
  return l;
}

std::string code(int i) { return "C" + std::to_string(10000 + i); }

// Fails the n-th call of one kind with one error.
struct Fault {
  static inline std::string call;
  static inline int failAt = 0, error = 0, seen = 0;
  static int hook(const char* c) {
    if (call != c) return 0;
    return ++seen == failAt ? error : 0;
  }
  Fault(const std::string& c, int at, int err) {
    call = c, failAt = at, error = err, seen = 0;
    os::g_faultHook = hook;
  }
  ~Fault() { os::g_faultHook = nullptr; }
};

// The records as a fresh open reads them through the index: code|name, and the record count.
std::multiset<std::string> rowsOf(const std::string& path, const std::string& idx, uint32_t* count) {
  std::multiset<std::string> out;
  Status s;
  auto t = Table::open(path, OpenMode::Shared, &s);
  EXPECT_TRUE(t) << s.message;
  if (!t) return out;
  EXPECT_TRUE(t->attachIndex(idx, "COD"));
  for (t->goTop(); !t->eof(); t->skip()) out.insert(t->str("COD") + "|" + t->str("NOME"));
  EXPECT_TRUE(t->readError()) << t->readError().message;
  *count = t->recCount();
  return out;
}

TEST(TableReplacement, AFaultAtAnyStepLeavesTheOldContentsAndSaysWhy) {
  ScratchDir dir;
  const std::string pristine = dir / "orig";
  std::filesystem::create_directory(pristine);
  std::multiset<std::string> oldRows, newRows;
  {
    ASSERT_TRUE(Table::create(pristine + "/C.DBF", codes()));
    auto t = testing::mustOpen(pristine + "/C.DBF");
    ASSERT_TRUE(t->attachIndex(pristine + "/C", "COD"));
    for (int i = 1; i <= 50; ++i) {
      ASSERT_TRUE(t->tryAppend());
      ASSERT_TRUE(t->put("COD", code(i)));
      ASSERT_TRUE(t->put("NOME", "N" + std::to_string(i)));
      if (i % 3 == 0) ASSERT_TRUE(t->deleteRecord());
      else oldRows.insert(code(i) + "|N" + std::to_string(i));
      ASSERT_TRUE(t->unlock());
    }
  }
  std::vector<Record> replacement;
  for (int i = 1; i <= 5; ++i) {
    Record r(&codesLayout());
    r.at(0) = code(100 + i);
    r.at(1) = std::string("NOVO");
    replacement.push_back(r);
    newRows.insert(code(100 + i) + "|NOVO");
  }
  const std::string work = dir / "w";
  auto restore = [&] {
    std::filesystem::remove_all(work);
    std::filesystem::copy(pristine, work);
  };
  struct Job {
    const char* name;
    std::function<Status(Table&)> run;
    std::multiset<std::string> after;
    uint32_t count;
  } jobs[] = {
      {"pack", [](Table& t) { return t.pack(); }, oldRows, 34},
      {"replace", [&](Table& t) { return t.replaceRecords(replacement); }, newRows, 5},
  };
  for (const auto& job : jobs) {
    for (OpenMode mode : {OpenMode::Exclusive, OpenMode::Shared}) {
      for (const char* call : {"create", "write", "sync", "rename", "syncdir"}) {
        for (int err : {ENOSPC, EIO}) {
          // how many calls of this kind the job makes, then a failure at each of them
          int calls = 0;
          for (int at = 1; at == 1 || at <= calls; ++at) {
            SCOPED_TRACE(std::string(job.name) + " " + call + " #" + std::to_string(at) + " " + std::strerror(err) +
                         (mode == OpenMode::Shared ? " shared" : " exclusive"));
            restore();
            auto t = testing::mustOpen(work + "/C.DBF", mode);
            ASSERT_TRUE(t->attachIndex(work + "/C", "COD"));
            if (mode == OpenMode::Shared) {
              ASSERT_TRUE(t->tryLockTable());
            }
            Status s;
            {
              Fault f(call, at == 1 && calls == 0 ? -1 : at, err);
              if (calls == 0) {  // the counting run (no failure)
                s = job.run(*t);
                calls = Fault::seen;
                t.reset();
                uint32_t n = 0;
                EXPECT_EQ(rowsOf(work + "/C.DBF", work + "/C", &n), job.after);
                EXPECT_EQ(n, job.count);
                if (calls == 0) break;
                --at;  // and now the failures, from the first call
                continue;
              }
              s = job.run(*t);
            }
            t.reset();
            uint32_t n = 0;
            auto rows = rowsOf(work + "/C.DBF", work + "/C", &n);
            bool renamed = std::string(call) == "syncdir";  // the name was already the new file's
            if (s) {
              // a step whose failure costs nothing (an index file left for a rebuild)
              EXPECT_EQ(rows, job.after);
              EXPECT_EQ(n, job.count);
            } else {
              EXPECT_NE(s.message.find("Não foi possível"), std::string::npos) << s.message;
              EXPECT_NE(s.message.find(err == ENOSPC ? "disco cheio" : "erro de leitura ou gravação no disco"),
                        std::string::npos)
                  << s.message;
              if (renamed) {
                EXPECT_TRUE(rows == job.after || rows == oldRows);
              } else {
                EXPECT_EQ(rows, oldRows);
                EXPECT_EQ(n, 50u);
              }
            }
            // nothing left behind under a temporary name
            for (const auto& e : std::filesystem::directory_iterator(work))
              EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
          }
        }
      }
    }
  }
}

// Every record replaced on a shared open under the table lock: the lock holds to the end, other
// terminals see all the old records or all the new ones, and a value that does not fit changes
// nothing.
TEST(TableReplacement, ReplacingEveryRecordKeepsTheTableLock) {
  ScratchDir dir;
  std::string path = dir / "C.DBF";
  ASSERT_TRUE(Table::create(path, codes()));
  auto t = testing::mustOpen(path);
  ASSERT_TRUE(t->attachIndex(dir / "C", "COD"));
  ASSERT_TRUE(t->tryLockTable());
  std::vector<Record> rows;
  for (int i = 1; i <= 300; ++i) {
    Record r(&codesLayout());
    r.at(0) = code(i);
    rows.push_back(r);
  }
  ASSERT_TRUE(t->replaceRecords(rows));
  Child other([&](Child& c) {
    Status s;
    auto o = Table::open(path, OpenMode::Shared, &s);
    if (!o) _exit(2);
    c.say(o->recCount() == 300 && o->tryLockTable().code == Status::Busy);
    c.receive();
    c.say(bool(o->tryLockTable()));
  });
  EXPECT_EQ(other.receive(), 'y');  // all the new records, and the table still held
  Record tooLong(&codesLayout());
  tooLong.at(1) = std::string(40, 'X');
  std::vector<Record> bad = rows;
  bad.push_back(tooLong);
  Status s = t->replaceRecords(bad);
  EXPECT_EQ(s.code, Status::Invalid);
  EXPECT_EQ(t->recCount(), 300u);
  ASSERT_TRUE(t->seek(Value(code(150))));
  ASSERT_TRUE(t->unlock());
  other.send('.');
  EXPECT_EQ(other.receive(), 'y');  // free once unlocked
}

// Memo texts go with the records: read back by this engine after each replacement, by a handle
// opened before it (which follows the new file), and by python3-dbfread; the old records' texts
// never show through.
TEST(TableReplace, ReplacingRecordsKeepsTheirMemoTexts) {
  ScratchDir dir;
  Layout help;
  help.name = "H";
  help.fields = {F("NOME", FieldType::Character, 10), F("TEXTO", FieldType::Memo, 10)};
  std::string path = dir / "H.DBF";
  ASSERT_TRUE(Table::create(path, help));
  auto t = testing::mustOpen(path);
  auto reader = testing::mustOpen(path);
  auto rowsWith = [&](const std::vector<std::pair<std::string, std::string>>& texts) {
    std::vector<Record> rows;
    for (auto& [name, text] : texts) {
      Record r(&help);
      r.at(0) = name;
      r.at(1) = text;
      rows.push_back(r);
    }
    return rows;
  };
  const std::string longText = std::string(700, 'x') + " ação";  // two memo blocks
  const std::vector<std::vector<std::pair<std::string, std::string>>> rounds = {
      {{"A", "primeiro"}, {"B", ""}, {"C", longText}},
      {{"C", "terceiro"}, {"D", "quarto é novo"}},
  };
  ASSERT_TRUE(t->tryLockTable());
  for (const auto& want : rounds) {
    ASSERT_TRUE(t->replaceRecords(rowsWith(want)));
    for (Table* h : {t.get(), reader.get()}) {
      std::vector<std::pair<std::string, std::string>> got;
      for (h->goTop(); !h->eof(); h->skip()) got.emplace_back(trimRight(h->str("NOME")), h->str("TEXTO"));
      EXPECT_TRUE(h->readError()) << h->readError().message;
      EXPECT_EQ(got, want);
    }
  }
  ASSERT_TRUE(t->unlock());
  std::string out = testing::runPython("from dbfread import DBF\nfor r in DBF('" + path +
                                       "', encoding='cp850'):\n    print(r['NOME'] + '=' + (r['TEXTO'] or ''))\n");
  EXPECT_EQ(out, "C=terceiro\nD=quarto é novo\n");
}

}  // namespace
}  // namespace tx
