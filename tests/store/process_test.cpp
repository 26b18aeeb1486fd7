// Two real processes on one table: fresh counts and indexes, lock contention, open modes, a pack killed halfway, damaged headers.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <set>

#include "forked_child.h"
#include "store_test_util.h"
#include "recording_operator.h"
#include "tx/store/table.h"

namespace tx {
extern void (*g_packHook)(const char* point);
extern void (*g_writeHook)(const char* point);

namespace {

using testing::Child;
using testing::F;
using testing::ScratchDir;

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
      testing::orExit(t->put("CPF", cpfOf(i)));
      testing::orExit(t->put("NOME", std::string("NOME ") + std::to_string(i)));
      testing::orExit(t->unlock());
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
    testing::orExit(t->unlock());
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
  EXPECT_TRUE(t->unlock());
  child.send('.');
  ASSERT_EQ(child.receive(), 'y');  // the other released it
  ASSERT_TRUE(t->seek(cpfOf(1)));
  EXPECT_TRUE(t->tryLockRecord());
  child.send('.');
  EXPECT_EQ(child.receive(), 'y');  // now the other one meets Busy
  ASSERT_TRUE(t->tryLockTable());
  child.send('.');
  EXPECT_EQ(child.receive(), 'y');  // no append, no table lock while this one holds the table
  EXPECT_TRUE(t->unlock());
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
    EXPECT_TRUE(t->put("CPF", cpfOf(i)));
    if (i % 2) { EXPECT_TRUE(t->deleteRecord()); }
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
  EXPECT_TRUE(t->put("CPF", cpfOf(99)));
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
      EXPECT_TRUE(t->put("CPF", cpf));
      EXPECT_TRUE(t->put("NOME", nome));
      if (i % 3 == 0) { EXPECT_TRUE(t->deleteRecord()); }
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
      testing::orExit(t->pack());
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
        testing::orExit(t->put("NOME", t->str("NOME")));
        testing::orExit(t->unlock());
        testing::orExit(t->tryLockTable());
        testing::orExit(t->pack());
        testing::orExit(t->unlock());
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


// An operator whose waits give up at once (virtual time, Esc at the first poll), for the length
// of one test.
struct QuickOperator {
  RecordingOperator rec;
  Operator* previous = &op();
  QuickOperator() {
    rec.realPause = false;
    rec.escAfterPolls = 1;
    setOperator(&rec);
  }
  ~QuickOperator() { setOperator(previous); }
};

// A table of `n` records, CPF 1..n, every third one deleted.
void fillPeople(const std::string& path, const std::string& idx, int n) {
  ASSERT_TRUE(Table::create(path, people()));
  auto t = testing::mustOpen(path);
  ASSERT_TRUE(t->attachIndex(idx, "CPF"));
  for (int i = 1; i <= n; ++i) {
    ASSERT_TRUE(t->tryAppend());
    EXPECT_TRUE(t->put("CPF", cpfOf(i)));
    EXPECT_TRUE(t->put("NOME", "N" + std::to_string(i)));
    if (i % 3 == 0) { EXPECT_TRUE(t->deleteRecord()); }
    ASSERT_TRUE(t->unlock());
  }
}

// Another terminal acting at every step of a pack, before and after the rename: it is never
// granted the open or a lock the packer holds, and nothing reaches the table without its lock.
TEST(Processes, PackKeepsItsLocksThroughTheRename) {
  QuickOperator quick;
  for (bool exclusivePacker : {true, false}) {
    for (const char* point : {"written", "marked", "renamed", "done"}) {
      SCOPED_TRACE(std::string(point) + (exclusivePacker ? " exclusive" : " shared with table lock"));
      ScratchDir dir;
      std::string path = dir / "P.DBF", idx = dir / "P";
      fillPeople(path, idx, 30);
      // a terminal that had the table open before the pack, on record 1
      std::unique_ptr<Table> before;
      if (!exclusivePacker) {
        before = testing::mustOpen(path);
        ASSERT_TRUE(before->attachIndex(idx, "CPF"));
        before->goTop();
      }
      Child packer([&](Child& c) {
        static const char* stopAt;
        static Child* self;
        stopAt = point;
        self = &c;
        g_packHook = [](const char* p) {
          if (std::strcmp(p, stopAt) == 0) {
            self->say(true);
            self->receive();
          }
        };
        Status s;
        auto t = Table::open(path, exclusivePacker ? OpenMode::Exclusive : OpenMode::Shared, &s);
        if (!t || !t->attachIndex(idx, "CPF") || !t->tryLockTable()) _exit(2);
        c.say(bool(t->pack()));
        c.receive();  // holds the table until told
        c.say(bool(t->unlock()));
        c.receive();
      });
      ASSERT_EQ(packer.receive(), 'y');  // stopped at the point
      for (int phase = 0; phase < 2; ++phase) {  // in the pack, then after it (still held)
        Status s;
        EXPECT_FALSE(Table::open(path, OpenMode::Exclusive, &s)) << "phase " << phase;
        auto sh = Table::open(path, OpenMode::Shared, &s);
        if (exclusivePacker) { EXPECT_FALSE(sh) << "phase " << phase; }
        for (Table* t : {sh.get(), before.get()}) {
          if (!t) continue;
          t->goTop();
          EXPECT_FALSE(t->tryLockTable()) << "phase " << phase;
          if (!t->eof()) {
            EXPECT_FALSE(t->tryLockRecord()) << "phase " << phase;
            EXPECT_FALSE(t->put("NOME", std::string("SEM TRAVA"))) << "phase " << phase;
          }
          EXPECT_FALSE(t->tryAppend()) << "phase " << phase;
          EXPECT_TRUE(t->unlock());
        }
        packer.send('.');
        ASSERT_EQ(packer.receive(), 'y') << "phase " << phase;  // pack done; then unlocked
      }
      packer.send('.');
      packer.wait();
      // the table holds the 20 live records and nothing written by the other terminal
      before.reset();
      bool ordered = false;
      auto rows = liveRows(path, idx, &ordered);
      EXPECT_EQ(rows.size(), 20u);
      EXPECT_TRUE(ordered);
      for (auto& r : rows) EXPECT_EQ(r.find("SEM TRAVA"), std::string::npos);
      auto t = testing::mustOpen(path);
      ASSERT_TRUE(t->attachIndex(idx, "CPF"));
      t->goTop();
      EXPECT_TRUE(t->tryLockRecord());  // free again
      EXPECT_TRUE(t->unlock());
    }
  }
}

// A leaf page of the index damaged on disk: every read path rebuilds the index and reads all
// rows (never an early end that looks like fewer rows).
void damagedIndexPageIsRebuilt() {
  ScratchDir dir;
  std::string path = dir / "P.DBF", idx = dir / "P";
  fillPeople(path, idx, 900);  // 600 live records: three leaves and more
  for (bool openedBefore : {true, false}) {
    SCOPED_TRACE(openedBefore ? "opened before the damage" : "opened after it");
    std::unique_ptr<Table> t;
    if (openedBefore) {
      t = testing::mustOpen(path);
      ASSERT_TRUE(t->attachIndex(idx, "CPF"));
    }
    {
      std::fstream f(dir / "P.cdx", std::ios::binary | std::ios::in | std::ios::out);
      f.seekp(2 * 4096);  // the second leaf
      f.write("\x55\x55\x55\x55", 4);
    }
    if (!openedBefore) {
      t = testing::mustOpen(path);
      ASSERT_TRUE(t->attachIndex(idx, "CPF"));
    }
    int n = 0;
    std::string last;
    for (t->goTop(); !t->eof(); t->skip()) {
      EXPECT_LT(last, t->str("CPF"));
      last = t->str("CPF");
      ++n;
    }
    EXPECT_EQ(n, 600);
    EXPECT_TRUE(t->readError()) << t->readError().message;
    EXPECT_TRUE(t->seek(cpfOf(899)));
  }
}

TEST(Processes, DamagedIndexPageIsRebuiltOnEveryReadPath) {
  damagedIndexPageIsRebuilt();
  Child run([](Child& c) {
    setenv("TX_STORE_NO_MAP", "1", 1);
    damagedIndexPageIsRebuilt();
    c.say(!::testing::Test::HasFailure());
  });
  EXPECT_EQ(run.receive(), 'y');
}

// A record of 4,011 bytes crossing a page of the file, rewritten whole again and again by a
// writer killed at random moments: afterwards it is always one version whole, never a mix.
TEST(Processes, KilledRecordUpdatesLeaveWholeRecords) {
  Layout wide;
  wide.name = "W";
  wide.fields.push_back(F("K", FieldType::Character, 10));
  static const char* names[] = {"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8"};
  for (const char* n : names) wide.fields.push_back(F(n, FieldType::Character, 500));
  std::mt19937 rng(11);
  for (OpenMode mode : {OpenMode::Shared, OpenMode::Exclusive}) {
    ScratchDir dir;
    std::string path = dir / "W.DBF";
    ASSERT_TRUE(Table::create(path, wide));
    {
      auto t = testing::mustOpen(path);
      for (int r = 0; r < 3; ++r) {
        ASSERT_TRUE(t->tryAppend());
        EXPECT_TRUE(t->put("K", std::string("0")));
        for (const char* n : names) EXPECT_TRUE(t->put(n, std::string(500, '0')));
        ASSERT_TRUE(t->unlock());
      }
    }
    int mixed = 0, rounds = 150;
    for (int round = 0; round < rounds; ++round) {
      Child writer([&](Child& c) {
        Status s;
        auto t = Table::open(path, mode, &s);
        if (!t) _exit(2);
        c.say(true);
        for (unsigned v = 1;; ++v) {
          for (uint32_t r = 1; r <= 3; ++r) {
            t->goTo(r);
            if (!t->tryLockRecord()) _exit(3);
            std::string x(1, char('0' + (v + r) % 10));
            testing::orExit(t->put("K", x));
            for (const char* n : names) testing::orExit(t->put(n, std::string(500, x[0])));
            testing::orExit(t->unlock());
          }
        }
      });
      ASSERT_EQ(writer.receive(), 'y');
      usleep(useconds_t(rng() % 3000));
      kill(writer.pid(), SIGKILL);
      writer.wait();
      auto t = testing::mustOpen(path, mode);
      ASSERT_TRUE(t);
      ASSERT_EQ(t->recCount(), 3u);
      for (uint32_t r = 1; r <= 3; ++r) {
        ASSERT_TRUE(t->goTo(r));
        std::string k = t->str("K");
        bool whole = k.size() == 1;
        for (const char* n : names) whole = whole && t->str(n) == std::string(500, k.empty() ? '?' : k[0]);
        if (!whole) ++mixed;
      }
    }
    EXPECT_EQ(mixed, 0) << (mode == OpenMode::Shared ? "shared" : "exclusive");
  }
}

// A writer stopped in the middle of a change (SIGSTOP, a frozen connection): the others show
// the waiting message, and Esc ends their wait with Busy; nothing hangs.
TEST(Processes, StoppedWriterGivesTheWaitMessageAndEscEndsTheWait) {
  ScratchDir dir;
  std::string path = dir / "P.DBF", idx = dir / "P";
  fillPeople(path, idx, 10);
  auto reader = testing::mustOpen(path);
  ASSERT_TRUE(reader->attachIndex(idx, "CPF"));
  Child writer([&](Child& c) {
    g_writeHook = [](const char*) {
      g_writeHook = nullptr;
      raise(SIGSTOP);
    };
    Status s;
    auto t = Table::open(path, OpenMode::Shared, &s);
    if (!t || !t->attachIndex(idx, "CPF")) _exit(2);
    c.say(true);
    t->goTop();
    c.say(t->tryLockRecord() && t->put("NOME", std::string("DEPOIS")) && t->unlock());
    c.receive();
  });
  ASSERT_EQ(writer.receive(), 'y');
  int st = 0;
  ASSERT_EQ(waitpid(writer.pid(), &st, WUNTRACED), writer.pid());
  ASSERT_TRUE(WIFSTOPPED(st));
  {
    QuickOperator quick;
    quick.rec.escAfterPolls = 3;
    Status s;
    EXPECT_FALSE(Table::open(path, OpenMode::Shared, &s));
    EXPECT_EQ(s.code, Status::Busy) << s.message;
    EXPECT_EQ(quick.rec.polls, 4);  // Esc read once per half-second poll
    quick.rec.polls = 0;
    reader->goTop();
    EXPECT_TRUE(reader->eof());
    EXPECT_EQ(reader->readError().code, Status::Busy);
    EXPECT_EQ(quick.rec.polls, 4);
    EXPECT_EQ(quick.rec.pausedMs, 3000);
    int shown = 0;
    for (auto& m : quick.rec.messageLines) shown += m == "Aguardando arquivo ficar disponivel";
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(quick.rec.messageLines.back(), "");
  }
  kill(writer.pid(), SIGCONT);
  ASSERT_EQ(writer.receive(), 'y');
  reader->clearReadError();
  reader->goTop();
  EXPECT_EQ(reader->str("NOME"), "DEPOIS");
  EXPECT_TRUE(reader->readError());
  writer.send('.');
}

// Appends to an exclusive open killed at random moments: this engine and python3-dbfread always
// see the same records.
TEST(Processes, KilledExclusiveAppendsLeaveWhatEveryReaderSees) {
  ScratchDir dir;
  std::string path = dir / "P.DBF";
  ASSERT_TRUE(Table::create(path, people()));
  std::mt19937 rng(17);
  for (int round = 0; round < 40; ++round) {
    Child writer([&](Child& c) {
      Status s;
      auto t = Table::open(path, OpenMode::Exclusive, &s);
      if (!t) _exit(2);
      c.say(true);
      for (int i = 0;; ++i) {
        if (!t->tryAppend()) _exit(3);
        testing::orExit(t->put("CPF", cpfOf(i)));
        testing::orExit(t->unlock());
      }
    });
    ASSERT_EQ(writer.receive(), 'y');
    usleep(useconds_t(rng() % 2000));
    kill(writer.pid(), SIGKILL);
    writer.wait();
  }
  auto t = testing::mustOpen(path);
  ASSERT_TRUE(t);
  int ours = 0;
  for (t->goTop(); !t->eof(); t->skip()) ++ours;
  EXPECT_TRUE(t->readError());
  std::string out = testing::runPython(
      "from dbfread import DBF\nprint(sum(1 for _ in DBF('" + path + "', raw=True)))\n");
  EXPECT_EQ(out, std::to_string(ours) + "\n");
  EXPECT_GT(ours, 0);
}

// A forward walk in index order while another terminal moves a key the walk has passed to just
// ahead of the cursor: each record is visited once.
TEST(Processes, AForwardWalkNeverVisitsARecordTwice) {
  ScratchDir dir;
  std::string path = dir / "P.DBF", idx = dir / "P";
  ASSERT_TRUE(Table::create(path, people()));
  auto t = testing::mustOpen(path);
  ASSERT_TRUE(t->attachIndex(idx, "CPF"));
  for (int k : {10, 20, 30, 40, 50}) {
    ASSERT_TRUE(t->tryAppend());
    EXPECT_TRUE(t->put("CPF", cpfOf(k)));
    EXPECT_TRUE(t->put("NOME", "N" + std::to_string(k)));
    ASSERT_TRUE(t->unlock());
  }
  Child other([&](Child& c) {
    Status s;
    auto o = Table::open(path, OpenMode::Shared, &s);
    if (!o || !o->attachIndex(idx, "CPF")) _exit(2);
    c.receive();
    o->seek(cpfOf(10));
    c.say(o->tryLockRecord() && o->put("CPF", cpfOf(25)) && o->unlock());
  });
  std::vector<std::string> seen;
  t->goTop();
  seen.push_back(t->str("NOME"));
  t->skip();
  seen.push_back(t->str("NOME"));
  other.send('.');
  ASSERT_EQ(other.receive(), 'y');  // N10 now sits between N20 and N30
  for (t->skip(); !t->eof(); t->skip()) seen.push_back(t->str("NOME"));
  EXPECT_EQ(seen, (std::vector<std::string>{"N10", "N20", "N30", "N40", "N50"}));
  // a new walk sees the record in its new place
  seen.clear();
  for (t->goTop(); !t->eof(); t->skip()) seen.push_back(t->str("NOME"));
  EXPECT_EQ(seen, (std::vector<std::string>{"N20", "N10", "N30", "N40", "N50"}));
}

}  // namespace
}  // namespace tx
