// Real processes: a terminal killed at many points of a save, then reopened; two terminals
// saving different taxpayers of one folder at the same time.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "editing_fixture.h"
#include "forked_child.h"
#include "tx/store/maintenance.h"
#include "tx/store/return_save.h"

namespace tx::entry::testing {
namespace {

using tx::testing::Child;

const std::string kCpf = "11144477735";
const std::string kOther = "52998224725";

class EditingProcesses : public EditingTest {
 protected:
  // What a terminal does: opens `cpf`, adds `rows` assets and an income row, saves (final).
  static bool editAndSave(const std::string& cpf, const std::vector<std::string>& rows) {
    OpenReturn r;
    if (!INIC_VAR(cpf, false, false, r, {})) return false;
    for (size_t i = 0; i < rows.size(); ++i) {
      Table* t = workAreas().table(workArea(4));
      Status s = t->tryAppend();
      if (s) s = t->put("CPF", Value(cpf));
      if (s) s = t->put("I7_0", Value(Decimal(static_cast<long long>(900 + i))));
      if (s) s = t->put("I7_2", Value(rows[i]));
      if (s) s = t->unlock();
      if (!s) return false;
    }
    SaveSettings settings;
    return bool(SALVATUDO(r, true, settings));
  }
};

TEST_F(EditingProcesses, KilledAnywhereInASaveTheReturnIsWhollyOldOrNewAndTheEditIsRecovered) {
  const std::vector<std::string> oldAssets{"BEM 1", "BEM 2"};
  const std::vector<std::string> newAssets{"BEM 1", "BEM 2", "NOVO A", "NOVO B", "NOVO C"};
  int sawOld = 0, sawNew = 0;
  for (int delayUs : {0, 1000, 3000, 6000, 10000, 16000, 25000, 40000, 80000, 150000}) {
    store({sampleReturn(kCpf, "ANA", 2, 1, 1), sampleReturn(kOther, "BETO", 1, 1, 0)});
    workAreas().closeAll();
    Child child([&](Child& c) {
      rec.realPause = true;
      OpenReturn r;
      if (!INIC_VAR(kCpf, false, false, r, {})) _exit(3);
      for (const char* d : {"NOVO A", "NOVO B", "NOVO C"}) {
        Table* t = workAreas().table(workArea(4));
        if (!t->tryAppend() || !t->put("CPF", Value(kCpf)) || !t->put("I7_0", Value(Decimal(500))) ||
            !t->put("I7_2", Value(std::string(d))) || !t->unlock())
          _exit(4);
      }
      r.IMP09.set("NOMECONTR", std::string("ANA NOVA"));
      if (!writeRecordVariables(r)) _exit(6);  // as the screen loop does after each screen
      c.send('.');
      if (c.receive() != 'g') _exit(5);
      SaveSettings settings;
      c.say(bool(SALVATUDO(r, true, settings)));
      c.receive();
    });
    ASSERT_EQ(child.receive(), '.');
    child.send('g');
    usleep(delayUs);
    kill(child.pid(), SIGKILL);
    child.wait();

    // the same terminal starts again
    ASSERT_TRUE(finishUnfinishedSave());
    auto assets = column(4, kCpf, "I7_2");
    auto names = column(9, kCpf, "NOMECONTR");
    ASSERT_TRUE(assets == oldAssets || assets == newAssets) << "half a save after " << delayUs << " us";
    const bool isNew = assets == newAssets;
    EXPECT_EQ(names, std::vector<std::string>{isNew ? "ANA NOVA" : "ANA"}) << delayUs;
    EXPECT_EQ(column(4, kOther, "I7_2"), std::vector<std::string>{"BEM 1"});
    EXPECT_EQ(column(2, kCpf, "I1_2"), std::vector<std::string>{"EMPRESA 1"});
    (isNew ? sawNew : sawOld)++;
    if (!isNew) {
      // not saved: the next opening on this terminal offers the recovery, which has it all
      ASSERT_EQ(column(9, kCpf, "NUSUAT"), std::vector<std::string>{"05"});
      ASSERT_TRUE(workCopiesAwaitRecovery({}));
      OpenReturn r;
      ASSERT_TRUE(INIC_VAR(kCpf, true, false, r, {})) << delayUs;
      EXPECT_EQ(r.IMP09.str("NOMECONTR"), "ANA NOVA");
      ASSERT_TRUE(SALVATUDO(r, true, settings()));
      EXPECT_EQ(column(4, kCpf, "I7_2"), newAssets) << delayUs;
    }
    EXPECT_EQ(column(4, kCpf, "I7_0"), (std::vector<std::string>{"10", "20", "30", "40", "50"}));
    EXPECT_EQ(column(9, kCpf, "NUSUAT"), std::vector<std::string>{""});
    workAreas().closeAll();
  }
  // the kills fell before and after the save's decision
  EXPECT_GT(sawOld, 0);
  EXPECT_GT(sawNew, 0);
}

TEST_F(EditingProcesses, TwoTerminalsSaveDifferentTaxpayersAtOnceAndNothingIsLost) {
  store({sampleReturn(kCpf, "ANA", 1, 1, 0), sampleReturn(kOther, "BETO", 1, 1, 0)});
  workAreas().closeAll();
  constexpr int kRounds = 6;
  auto terminal = [&](const std::string& nn, const std::string& cpf) {
    return [this, nn, cpf](Child& c) {
      useTerminal(nn);
      rec.realPause = true;
      c.send('.');
      if (c.receive() != 'g') _exit(5);
      bool ok = true;
      for (int i = 0; i < kRounds && ok; ++i) ok = editAndSave(cpf, {"T" + nn + " " + std::to_string(i)});
      c.say(ok);
      c.receive();
    };
  };
  Child a(terminal("05", kCpf)), b(terminal("06", kOther));
  ASSERT_EQ(a.receive(), '.');
  ASSERT_EQ(b.receive(), '.');
  a.send('g');
  b.send('g');
  EXPECT_EQ(a.receive(), 'y');
  EXPECT_EQ(b.receive(), 'y');
  for (const auto& [cpf, nn] : {std::pair{kCpf, std::string("05")}, std::pair{kOther, std::string("06")}}) {
    std::vector<std::string> want{"BEM 1"};
    for (int i = 0; i < kRounds; ++i) want.push_back("T" + nn + " " + std::to_string(i));
    EXPECT_EQ(column(4, cpf, "I7_2"), want) << cpf;
    EXPECT_EQ(column(9, cpf, "NUSUAT"), std::vector<std::string>{""});
    EXPECT_EQ(column(2, cpf, "I1_2"), std::vector<std::string>{"EMPRESA 1"});
  }
}

}  // namespace
}  // namespace tx::entry::testing
