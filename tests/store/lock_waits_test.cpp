// REC_LOCK, FIL_LOCK and ADD_REC against a lock really held by another process.
#include <gtest/gtest.h>

#include "catalogue_fixture.h"

namespace tx::cattest {
namespace {

const std::string kRecordFailed = "ATENÇÃO! Registro não ficou disponível. Dado nÃo será gravado.";
const std::string kTableFailed = "ATENÇÃO! Registro não ficou disponÍvel. Dado não será gravado.";
const std::string kAppendFailed = "ATENÇÃO! Registro não ficou disponível. Dado não será gravado.";

class LockWaits : public StoreFolders {
 protected:
  void SetUp() override {
    StoreFolders::SetUp();
    ASSERT_TRUE(ABERTURA(42));
    ASSERT_TRUE(ensureTerminalRecord(42, "05"));
    ASSERT_TRUE(ensureTerminalRecord(42, "06"));
    table = prog + "CONFIG.DBF";
  }

  // Another terminal takes the lock ("lock-record" with a record number, or "lock-table").
  std::unique_ptr<ChildProcess> holder(const std::vector<std::string>& what) {
    std::vector<std::string> argv{probePath()};
    argv.insert(argv.end(), what.begin(), what.end());
    auto p = std::make_unique<ChildProcess>(argv);
    EXPECT_TRUE(p->started());
    EXPECT_EQ(p->readLine(), "locked");
    return p;
  }

  void expectFailure(const std::string& waitingLine, const std::string& text) {
    ASSERT_FALSE(rec.messageLines.empty());
    EXPECT_EQ(rec.messageLines.front(), waitingLine);
    ASSERT_EQ(rec.notices.size(), 1u);
    EXPECT_EQ(rec.notices[0].lines, std::vector<std::string>{text});
    EXPECT_EQ(rec.notices[0].box, Box::Error);
  }

  void reset() {
    rec.messageLines.clear();
    rec.notices.clear();
    rec.pausedMs = 0;
    rec.polls = 0;
    rec.escAfterPolls = -1;
  }

  std::string table;
};

TEST_F(LockWaits, RecordLockWaitsItsSecondsInHalfSecondPollsAndEscEndsIt) {
  auto other = holder({"lock-record", table, "1"});
  struct Case {
    int seconds;  // -1: the default
    int escAfterPolls;
    long pausedMs;
  } cases[] = {{0, -1, 0}, {-1, -1, 2000}, {5, -1, 5000}, {5, 2, 1000}, {5, 0, 0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.seconds);
    SCOPED_TRACE(k.escAfterPolls);
    reset();
    rec.escAfterPolls = k.escAfterPolls;
    selectArea(42)->goTo(1);
    bool ok = k.seconds < 0 ? REC_LOCK() : REC_LOCK(k.seconds);
    EXPECT_FALSE(ok);
    EXPECT_EQ(rec.pausedMs, k.pausedMs);
    expectFailure("Aguardando registro ficar disponivel no arquivo CONFIG", kRecordFailed);
  }
  // Another record of the same table is free.
  reset();
  selectArea(42)->goTo(2);
  EXPECT_TRUE(REC_LOCK(0));
  EXPECT_TRUE(rec.messageLines.empty());
  EXPECT_TRUE(workAreas().current()->unlock());
  // And the locked one comes free once the other terminal lets go.
  other->closeInput();
  EXPECT_EQ(other->wait(), 0);
  selectArea(42)->goTo(1);
  EXPECT_TRUE(REC_LOCK(0));
  EXPECT_TRUE(rec.notices.empty());
}

TEST_F(LockWaits, TableLockAndAppendWaitTheirSeconds) {
  auto other = holder({"lock-table", table});
  struct Case {
    bool (*wait)(int);
    int seconds;
    int escAfterPolls;
    long pausedMs;
    std::string waitingLine, failure;
  } cases[] = {
      {FIL_LOCK, 2, -1, 2000, "Aguardando arquivo ficar disponivel", kTableFailed},
      {FIL_LOCK, 3, 1, 500, "Aguardando arquivo ficar disponivel", kTableFailed},
      {ADD_REC, 2, -1, 2000, "Aguardando registro ficar disponível", kAppendFailed},
      {ADD_REC, 1, 0, 0, "Aguardando registro ficar disponível", kAppendFailed},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.failure + " " + std::to_string(k.seconds));
    reset();
    rec.escAfterPolls = k.escAfterPolls;
    selectArea(42);
    EXPECT_FALSE(k.wait(k.seconds));
    EXPECT_EQ(rec.pausedMs, k.pausedMs);
    expectFailure(k.waitingLine, k.failure);
  }
  reset();
  selectArea(42);
  EXPECT_FALSE(FIL_LOCK());
  EXPECT_EQ(rec.pausedMs, 2000);
  EXPECT_EQ(workAreas().current()->recCount(), 2u);  // no append went through
}

// Lets the other terminal go at the given pause, and waits for it to be gone.
class ReleasingOperator : public RecordingOperator {
 public:
  void pause(int ms) override {
    RecordingOperator::pause(ms);
    if (++pauses == releaseAt && other) {
      other->closeInput();
      exitCode = other->wait();
    }
  }
  ChildProcess* other = nullptr;
  int releaseAt = 0;
  int pauses = 0;
  int exitCode = -1;
};

TEST_F(LockWaits, WithoutLimitTheWaitLastsUntilTheOtherTerminalLetsGo) {
  struct Case {
    bool (*wait)(int);
    int releaseAt;
  } cases[] = {{FIL_LOCK, 7}, {ADD_REC, 3}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.releaseAt);
    auto other = holder({"lock-table", table});
    ReleasingOperator wait;
    wait.realPause = false;
    wait.escAfterPolls = 0;  // Esc waiting in the buffer does not end an unlimited wait
    wait.other = other.get();
    wait.releaseAt = k.releaseAt;
    setOperator(&wait);
    selectArea(42);
    EXPECT_TRUE(k.wait(0));
    setOperator(&rec);
    EXPECT_EQ(wait.exitCode, 0);
    EXPECT_EQ(wait.pauses, k.releaseAt);
    EXPECT_TRUE(wait.notices.empty());
    EXPECT_EQ(wait.polls, 0);
    ASSERT_EQ(wait.messageLines.size(), 2u);
    EXPECT_EQ(wait.messageLines.back(), "");
    EXPECT_TRUE(workAreas().current()->unlock());
  }
  EXPECT_EQ(workAreas().current()->recCount(), 3u);  // the append went through
}

TEST_F(LockWaits, NoTableInTheAreaFailsWithoutWaiting) {
  selectArea(12);
  EXPECT_FALSE(REC_LOCK(5));
  EXPECT_FALSE(FIL_LOCK(0));
  EXPECT_FALSE(ADD_REC(0));
  EXPECT_EQ(rec.pausedMs, 0);
  ASSERT_EQ(rec.notices.size(), 3u);
  EXPECT_EQ(rec.notices[0].lines.front(), kRecordFailed);
  EXPECT_EQ(rec.notices[1].lines.front(), kTableFailed);
  EXPECT_EQ(rec.notices[2].lines.front(), kAppendFailed);
}

}  // namespace
}  // namespace tx::cattest
