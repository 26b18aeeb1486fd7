// Creations whose syncs wait for the end of a deferral (a program starting on empty folders):
// nothing is synced one by one meanwhile, one file-system sync at the end makes it all durable,
// a failure of that sync is told, and the syncs of data already there are never deferred.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>

#include "store_test_util.h"
#include "tx/store/table.h"

namespace tx {
namespace os {
extern int (*g_faultHook)(const char* call);
}
namespace {

using testing::F;
using testing::ScratchDir;

// Counts the calls of each kind; fails the kind `failing` with `error`.
struct Calls {
  static inline std::map<std::string, int> seen;
  static inline std::string failing;
  static inline int error = 0;
  static int hook(const char* c) {
    ++seen[c];
    return failing == c ? error : 0;
  }
  explicit Calls(std::string fail = "", int err = 0) {
    seen.clear();
    failing = std::move(fail);
    error = err;
    os::g_faultHook = hook;
  }
  ~Calls() { os::g_faultHook = nullptr; }
};

Layout people() {
  Layout l;
  l.name = "P";
  l.fields = {F("CPF", FieldType::Character, 11), F("NOME", FieldType::Character, 30), F("OBS", FieldType::Memo, 10)};
  return l;
}

TEST(CreationSyncs, NewTablesAndIndexesWaitForOneSyncOfTheirDisk) {
  ScratchDir dir;
  {
    Calls calls;
    Table::deferCreationSyncs();
    for (std::string name : {"A", "B"}) {
      ASSERT_TRUE(Table::create(dir / (name + ".DBF"), people()));
      auto t = testing::mustOpen(dir / (name + ".DBF"), OpenMode::Exclusive);
      ASSERT_TRUE(t->attachIndex(dir / (name + "CPF"), "CPF"));
    }
    EXPECT_EQ(calls.seen["sync"], 0);
    EXPECT_EQ(calls.seen["syncdir"], 0);
    EXPECT_EQ(calls.seen["syncfs"], 0);
    ASSERT_TRUE(Table::endCreationSyncs());
    EXPECT_EQ(calls.seen["syncfs"], 1);  // one disk, one sync
  }
  // Without a deferral every creation syncs its files and its folder entry.
  Calls calls;
  ASSERT_TRUE(Table::create(dir / "C.DBF", people()));
  EXPECT_GE(calls.seen["sync"], 2);  // the memo file and the table
  EXPECT_GE(calls.seen["syncdir"], 1);
  EXPECT_EQ(calls.seen["syncfs"], 0);
}

TEST(CreationSyncs, DeferralsNestAndAFailedSyncIsTold) {
  ScratchDir dir;
  Calls calls("syncfs", EIO);
  Table::deferCreationSyncs();
  Table::deferCreationSyncs();
  ASSERT_TRUE(Table::create(dir / "A.DBF", people()));
  EXPECT_TRUE(Table::endCreationSyncs());  // the inner end syncs nothing
  EXPECT_EQ(calls.seen["syncfs"], 0);
  Status st = Table::endCreationSyncs();
  EXPECT_EQ(st.code, Status::IoError);
  EXPECT_NE(st.message.find("erro de leitura ou gravação no disco"), std::string::npos) << st.message;
  EXPECT_TRUE(Table::endCreationSyncs());  // nothing open any more: nothing to do
}

TEST(CreationSyncs, WritesToATableAreSyncedEvenWhileCreationsWait) {
  ScratchDir dir;
  ASSERT_TRUE(Table::create(dir / "A.DBF", people()));
  Calls calls;
  Table::deferCreationSyncs();
  {
    auto t = testing::mustOpen(dir / "A.DBF", OpenMode::Exclusive);
    ASSERT_TRUE(t->tryAppend());
    ASSERT_TRUE(t->put("CPF", std::string("52998224725")));
    ASSERT_TRUE(t->put("OBS", std::string("texto")));
    ASSERT_TRUE(t->sync());
  }
  EXPECT_GE(calls.seen["sync"], 1);
  ASSERT_TRUE(Table::endCreationSyncs());
}

}  // namespace
}  // namespace tx
