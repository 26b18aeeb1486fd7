// Two real processes on one table: fresh counts and indexes, lock contention, open modes, a pack killed halfway, damaged headers.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <random>
#include <set>

#include "store_test_util.h"
#include "tx/store/table.h"

namespace tx {
extern void (*g_packHook)(const char* point);

namespace {

using testing::F;
using testing::ScratchDir;

// A forked process running `body`, talking to the test through two pipes, one byte a step.
class Child {
 public:
  explicit Child(std::function<void(Child&)> body) {
    int a[2], b[2];
    if (pipe(a) != 0 || pipe(b) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      close(a[1]);
      close(b[0]);
      in_ = a[0];
      out_ = b[1];
      body(*this);
      _exit(0);
    }
    close(a[0]);
    close(b[1]);
    out_ = a[1];
    in_ = b[0];
  }
  ~Child() {
    if (pid_ > 0) {
      close(out_);
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  void send(char c) { (void)!write(out_, &c, 1); }
  char receive() {
    char c = 0;
    if (read(in_, &c, 1) != 1) return 0;
    return c;
  }
  // Child side: report a result ('y' / 'n') or a step done ('.').
  void say(bool ok) { send(ok ? 'y' : 'n'); }
  int wait() {
    int st = 0;
    waitpid(pid_, &st, 0);
    pid_ = -1;
    return st;
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
};

Layout people() {
  Layout l;
  l.name = "P";
  l.fields = {F("CPF", FieldType::Character, 11), F("NOME", FieldType::Character, 30), F("V", FieldType::Numeric, 8, 2)};
  return l;
}

std::string cpfOf(int i) {
  std::string s = std::to_string(i);
  return std::string(11 - s.size(), '0') + s;
}

void eachSeesWhatTheOtherWrote() {
  ScratchDir dir;
  std::string path = dir / "P.DBF", idx = dir / "P";
  ASSERT_TRUE(Table::create(path, people()));
  Child child([&](Child& c) {
    Status s;
    auto t = Table::open(path, OpenMode::Shared, &s);
    if (!t || !t->attachIndex(idx, "CPF")) _exit(2);
    c.receive();
    for (int i = 100; i >= 1; --i) {  // backwards, so index and natural order differ
      if (!t->tryAppend()) _exit(3);
      t->put("CPF", cpfOf(i));
      t->put("NOME", std::string("NOME ") + std::to_string(i));
      t->unlock();
    }
    c.say(true);
    c.receive();
    t->seek(cpfOf(50));
    c.say(t->tryLockRecord() && t->put("CPF", std::string("99999999999")) && t->unlock());
    c.receive();
    t->seek(cpfOf(10));
    c.say(t->tryLockRecord() && t->deleteRecord() && t->unlock());
    c.receive();
    t->seek(cpfOf(1));
    c.say(bool(t->tryLockRecord()));  // holds the lock on the record of CPF 1
    c.receive();
    t->unlock();
    c.say(true);
    c.receive();
    t->seek(cpfOf(1));
    c.say(t->tryLockRecord().code == Status::Busy);
    c.receive();
    c.say(t->tryAppend().code == Status::Busy && t->tryLockTable().code == Status::Busy);
    c.receive();
    c.say(bool(t->tryAppend()) && t->put("CPF", std::string("00000000000")) && t->unlock());
  });
  auto t = testing::mustOpen(path);
  ASSERT_TRUE(t->attachIndex(idx, "CPF"));
  EXPECT_EQ(t->recCount(), 0u);
  child.send('.');
  ASSERT_EQ(child.receive(), 'y');
  EXPECT_EQ(t->recCount(), 100u);
  ASSERT_TRUE(t->seek(cpfOf(37)));
  EXPECT_EQ(t->recNo(), 64u);
  EXPECT_EQ(t->str("NOME"), "NOME 37");
  int n = 0;
  std::string last;
  for (t->goTop(); !t->eof(); t->skip()) {
    EXPECT_LT(last, t->str("CPF"));
    last = t->str("CPF");
    ++n;
  }
  EXPECT_EQ(n, 100);

  child.send('.');
  ASSERT_EQ(child.receive(), 'y');
  EXPECT_FALSE(t->seek(cpfOf(50)));
  ASSERT_TRUE(t->seek(std::string("99999999999")));
  EXPECT_EQ(t->str("NOME"), "NOME 50");
  t->goBottom();
  EXPECT_EQ(t->str("CPF"), "99999999999");

  child.send('.');
  ASSERT_EQ(child.receive(), 'y');
  EXPECT_FALSE(t->seek(cpfOf(10)));  // deleted by the other process: hidden

  // record and table locks at the try level
  child.send('.');
  ASSERT_EQ(child.receive(), 'y');
  ASSERT_TRUE(t->seek(cpfOf(1)));
  EXPECT_EQ(t->tryLockRecord().code, Status::Busy);
  EXPECT_EQ(t->tryLockTable().code, Status::Busy);
  ASSERT_TRUE(t->seek(cpfOf(2)));
  EXPECT_TRUE(t->tryLockRecord());  // another record is free
  t->unlock();
  child.send('.');
  ASSERT_EQ(child.receive(), 'y');  // the other released it
  ASSERT_TRUE(t->seek(cpfOf(1)));
  EXPECT_TRUE(t->tryLockRecord());
  child.send('.');
  EXPECT_EQ(child.receive(), 'y');  // now the other one meets Busy
  ASSERT_TRUE(t->tryLockTable());
  child.send('.');
  EXPECT_EQ(child.receive(), 'y');  // no append, no table lock while this one holds the table
  t->unlock();
  child.send('.');
  EXPECT_EQ(child.receive(), 'y');
  EXPECT_EQ(t->recCount(), 101u);
  t->goTop();
  EXPECT_EQ(t->str("CPF"), "00000000000");
  EXPECT_EQ(child.wait(), 0);
}

TEST(Processes, EachSeesWhatTheOtherWrote) { eachSeesWhatTheOtherWrote(); }

// The same on the path network disks take (no shared mapping of the header). The switch is
// read once per process, so this runs in a child of its own.
TEST(Processes, EachSeesWhatTheOtherWroteWithoutMapping) {
  Child run([](Child& c) {
    setenv("TX_STORE_NO_MAP", "1", 1);
    eachSeesWhatTheOtherWrote();
    c.say(!::testing::Test::HasFailure());
  });
  EXPECT_EQ(run.receive(), 'y');
}

TEST(Processes, ExclusiveAndSharedOpensExcludeEachOther) {
  ScratchDir dir;
  std::string path = dir / "P.DBF";
  ASSERT_TRUE(Table::create(path, people()));
  for (OpenMode held : {OpenMode::Shared, OpenMode::Exclusive}) {
    Child child([&](Child& c) {
      Status s;
      auto t = Table::open(path, held, &s);
      c.say(bool(t));
      c.receive();
    });
    ASSERT_EQ(child.receive(), 'y');
    Status s;
    auto ex = Table::open(path, OpenMode::Exclusive, &s);
    EXPECT_FALSE(ex);
    EXPECT_EQ(s.code, Status::Busy);
    auto sh = Table::open(path, OpenMode::Shared, &s);
    EXPECT_EQ(bool(sh), held == OpenMode::Shared) << s.message;
    if (held == OpenMode::Exclusive) {
      EXPECT_EQ(s.code, Status::Busy);
    }
    sh.reset();
    child.send('.');
    child.wait();
    // the holder is gone: both open again
    EXPECT_TRUE(Table::open(path, OpenMode::Exclusive, &s)) << s.message;
  }
}

TEST(Processes, PackByAnotherTerminalIsSeen) {
  ScratchDir dir;
  std::string path = dir / "P.DBF", idx = dir / "P";
  ASSERT_TRUE(Table::create(path, people()));
  auto t = testing::mustOpen(path);
  ASSERT_TRUE(t->attachIndex(idx, "CPF"));
  for (int i = 1; i <= 50; ++i) {
    ASSERT_TRUE(t->tryAppend());
    t->put("CPF", cpfOf(i));
    if (i % 2) t->deleteRecord();
    ASSERT_TRUE(t->unlock());
  }
  ASSERT_TRUE(t->seek(cpfOf(40)));
  EXPECT_EQ(t->recNo(), 40u);
  Child child([&](Child& c) {
    Status s;
    auto o = Table::open(path, OpenMode::Shared, &s);
    c.say(o && o->attachIndex(idx, "CPF") && o->tryLockTable() && o->pack() && o->unlock());
  });
  ASSERT_EQ(child.receive(), 'y');
  EXPECT_EQ(child.wait(), 0);
  EXPECT_EQ(t->recCount(), 25u);
  ASSERT_TRUE(t->seek(cpfOf(40)));
  EXPECT_EQ(t->recNo(), 20u);
  EXPECT_FALSE(t->seek(cpfOf(41)));
  ASSERT_TRUE(t->tryAppend());  // and writes go to the new file
  t->put("CPF", cpfOf(99));
  ASSERT_TRUE(t->unlock());
  auto again = testing::mustOpen(path);
  EXPECT_EQ(again->recCount(), 26u);
}

// The live rows of the table, read through a fresh open (index order when attached).
std::multiset<std::string> liveRows(const std::string& path, const std::string& idx, bool* ordered) {
  std::multiset<std::string> out;
  Status s;
  auto t = Table::open(path, OpenMode::Shared, &s);
  EXPECT_TRUE(t) << s.message;
  if (!t) return out;
  EXPECT_TRUE(t->attachIndex(idx, "CPF"));
  *ordered = true;
  std::string last;
  for (t->goTop(); !t->eof(); t->skip()) {
    std::string k = t->str("CPF") + "|" + t->str("NOME");
    if (t->str("CPF") < last) *ordered = false;
    last = t->str("CPF");
    out.insert(k);
  }
  size_t natural = 0;
  t->setOrder(0);
  for (t->goTop(); !t->eof(); t->skip()) ++natural;
  EXPECT_EQ(natural, out.size());
  return out;
}

TEST(Processes, PackKilledAtAnyMomentLeavesEveryLiveRecord) {
  ScratchDir dir;
  std::string path = dir / "P.DBF", idx = dir / "P";
  std::multiset<std::string> live;
  ASSERT_TRUE(Table::create(path, people()));
  {
    auto t = testing::mustOpen(path);
    ASSERT_TRUE(t->attachIndex(idx, "CPF"));
    std::mt19937 rng(3);
    for (int i = 0; i < 3000; ++i) {
      ASSERT_TRUE(t->tryAppend());
      std::string cpf = cpfOf(int(rng() % 100000)), nome = "N" + std::to_string(i);
      t->put("CPF", cpf);
      t->put("NOME", nome);
      if (i % 3 == 0) t->deleteRecord();
      else live.insert(cpf + "|" + nome);
      ASSERT_TRUE(t->unlock());
    }
  }
  // stopped at each step of the pack
  for (const char* point : {"written", "marked", "renamed", "done"}) {
    Child child([&](Child&) {
      static std::string stopAt;
      stopAt = point;
      g_packHook = [](const char* p) {
        if (stopAt == p) raise(SIGKILL);
      };
      Status s;
      auto t = Table::open(path, OpenMode::Shared, &s);
      if (!t || !t->attachIndex(idx, "CPF") || !t->tryLockTable()) _exit(2);
      t->pack();
      _exit(3);
    });
    int st = child.wait();
    ASSERT_TRUE(WIFSIGNALED(st)) << point;
    bool ordered = false;
    EXPECT_EQ(liveRows(path, idx, &ordered), live) << point;
    EXPECT_TRUE(ordered) << point;
  }
  // killed at random moments, exclusive and shared
  std::mt19937 rng(5);
  for (int round = 0; round < 12; ++round) {
    Child child([&](Child& c) {
      Status s;
      auto t = Table::open(path, round % 2 ? OpenMode::Exclusive : OpenMode::Shared, &s);
      if (!t || !t->attachIndex(idx, "CPF")) _exit(2);
      c.say(true);
      for (;;) {
        // churn: rewrite one live record as it is (the live rows never change), then pack
        if (!t->tryLockTable()) _exit(4);
        t->goTop();
        t->put("NOME", t->str("NOME"));
        t->unlock();
        t->tryLockTable();
        t->pack();
        t->unlock();
      }
    });
    ASSERT_EQ(child.receive(), 'y');
    usleep(useconds_t(1000 + rng() % 60000));
    kill(child.pid(), SIGKILL);
    child.wait();
    bool ordered = false;
    EXPECT_EQ(liveRows(path, idx, &ordered), live) << "round " << round;
    EXPECT_TRUE(ordered) << "round " << round;
  }
}

TEST(Processes, DamagedHeadersAreReportedAsCorrupt) {
  ScratchDir dir;
  ASSERT_TRUE(Table::create(dir / "GOOD.DBF", people()));
  std::string good;
  {
    std::ifstream in(dir / "GOOD.DBF", std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  auto with = [&](size_t at, std::string bytes) {
    std::string g = good;
    g.replace(at, bytes.size(), bytes);
    return g;
  };
  struct Case { const char* name; std::string bytes; } cases[] = {
      {"empty", ""},
      {"ten bytes", good.substr(0, 10)},
      {"garbage", std::string(300, '\x55')},
      {"header cut", good.substr(0, 40)},
      {"count beyond the end", with(4, std::string("\x10\x27\x00\x00", 4))},
      {"header length", with(8, std::string("\xFF\x7F", 2))},
      {"record length", with(10, std::string("\x05\x00", 2))},
      {"field type", with(32 + 11, "X")},
      {"no terminator", with(32 + 3 * 32, " ")},
  };
  for (auto& c : cases) {
    std::string p = dir / "BAD.DBF";
    std::ofstream(p, std::ios::binary | std::ios::trunc) << c.bytes;
    Status s;
    auto t = Table::open(p, OpenMode::Shared, &s);
    EXPECT_FALSE(t) << c.name;
    EXPECT_EQ(s.code, Status::Corrupt) << c.name;
    EXPECT_NE(s.message.find("danificado"), std::string::npos) << c.name << ": " << s.message;
  }
}

}  // namespace
}  // namespace tx
