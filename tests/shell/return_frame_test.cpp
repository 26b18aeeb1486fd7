// The editing frame of command 11 in the headless screen: leaving with and without saving, the
// status protection, the intermediate save, the screens not in this version.
#include <fstream>
#include <iterator>

#include "shell_fixture.h"
#include "tx/entry/blank_return.h"
#include "tx/entry/return_tables.h"

namespace tx::shell::testing {
namespace {

using screen::Event;
namespace key = screen::key;

const std::string kCpf = "11144477735";

class ReturnFrame : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    std::string why;
    ASSERT_TRUE(installCodeLists(prog, nullptr, &why)) << why;
    openConfig();
    ASSERT_TRUE(SAI_ABRE(50));
    registerDataFolder();
    ReturnData d;
    d.cpf = kCpf;
    for (int n : {9, 1}) entry::applyBlankReturn(d.add(n), clock());
    d.single(9)->set("NOMECONTR", std::string("ANA LIMA"));
    d.single(9)->set("ESTATUS", Decimal(5));
    for (int i = 1; i <= 2; ++i) {
      Record& a = d.add(4);
      a.set("I7_0", Decimal(i * 10));
      a.set("I7_2", "BEM " + std::to_string(i));
      a.set("I7_4", Decimal(1000 * i));
    }
    for (const auto& o : entry::writeReturns({d})) ASSERT_EQ(o.error, "");
  }
  nlohmann::json registerRow() {
    auto reg = dbfRecords(data + "IMP0922.DBF");
    return reg.size() == 1 ? reg[0] : nlohmann::json();
  }
  std::string assetsTotal() {
    for (const auto& r : dbfRecords(data + "IMP0122.DBF"))
      if (r.value("CPF", "") == kCpf) return r.value("I13_40", "");
    return "?";
  }
  std::string bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void open(std::initializer_list<Event> frameKeys) {
    drv.type(kCpf).keys({Event(key::Enter)});
    drv.keys(frameKeys);
    drv.keys({Event(key::Esc)});  // the register prompt again: leave it
    MENUSELECT(11);
    EXPECT_TRUE(drv.script.empty());
  }
};

TEST_F(ReturnFrame, TitleNamesTheFolderAndTheTaxpayer) {
  open({Event(key::altLetter(U'T'))});
  EXPECT_TRUE(everShown(data + " CPF:111.444.777-35 - ANA LIMA"));
  EXPECT_EQ(registerRow().value("NUSUAT", "?"), "");
  EXPECT_EQ(assetsTotal(), "3000.00");  // the final save computed the totals
}

// "Envia ao terminar só a declaração com status escolhido": the saved return is sent to the official
// program's folder only when its status is the one chosen.
TEST_F(ReturnFrame, AReturnWithTheChosenStatusIsSentWhenSaved) {
  const std::string irpf = root + "/IRPF/";
  fs::create_directories(irpf);
  setenv("TX2022_HASH_TOOL", TX2022_HASH, 1);
  ProgramState& s = programState();
  s.LOCIRPF = irpf;
  s.OPTTRAN = 2;
  s.SOESTE = 6;
  open({Event(key::altLetter(U'T'))});
  EXPECT_FALSE(fs::exists(irpf + kCpf));
  s.SOESTE = 5;
  // The assets have no income behind them: the cash problem is asked first ("S" sends anyway).
  open({Event(key::altLetter(U'T')), Event('S')});
  unsetenv("TX2022_HASH_TOOL");
  EXPECT_TRUE(fs::exists(irpf + kCpf + "/" + kCpf + "-0000000000.xml"));
  EXPECT_TRUE(fs::exists(irpf + kCpf + "/" + kCpf + "-0000000000.conf"));
  EXPECT_TRUE(everShown("Essa declaração NÃO DEVE ser transferida"));
}

TEST_F(ReturnFrame, ProtectedReturnLeftWithoutChangingTheStatusIsNotSaved) {
  programState().STATRAVA = 5;
  workAreas().closeAll();
  const std::string totals = bytes(data + "IMP0122.DBF"), assets = bytes(data + "IMP0422.DBF");
  openConfig();
  ASSERT_TRUE(SAI_ABRE(50));
  open({Event(key::altLetter(U'T')), Event('N')});
  EXPECT_TRUE(everShown("Declaração com Status de proteção contra alteração."));
  workAreas().closeAll();
  EXPECT_TRUE(bytes(data + "IMP0122.DBF") == totals);
  EXPECT_TRUE(bytes(data + "IMP0422.DBF") == assets);
  EXPECT_EQ(registerRow().value("NUSUAT", "?"), "");
  EXPECT_EQ(registerRow().value("ESTATUS", ""), "5");
}

TEST_F(ReturnFrame, ProtectedReturnWhoseStatusMayChangeStaysOpenAndIsSavedWithStatus2) {
  programState().STATRAVA = 5;
  open({Event(key::altLetter(U'T')), Event('S'), Event(key::altLetter(U'T'))});
  EXPECT_EQ(registerRow().value("ESTATUS", ""), "2");
  EXPECT_EQ(assetsTotal(), "3000.00");
}

TEST_F(ReturnFrame, LeavingAsksAndCancelThenNoStaysInTheReturn) {
  open({Event(key::Esc), Event(key::Esc), Event('N'), Event(key::Esc), Event('S')});
  EXPECT_TRUE(everShown("Termina a Declaração?"));
  EXPECT_TRUE(everShown("Confirme a sair sem salvar!"));
  EXPECT_EQ(assetsTotal(), "3000.00");  // saved by the last answer
  EXPECT_EQ(registerRow().value("NUSUAT", "?"), "");
}

TEST_F(ReturnFrame, AltWSavesNowAndLeavingWithoutSavingKeepsThatSave) {
  open({Event(key::altLetter(U'W')), Event(key::Esc), Event(key::Esc), Event('S')});
  EXPECT_EQ(assetsTotal(), "3000.00");
  EXPECT_EQ(registerRow().value("NUSUAT", "?"), "");
}

TEST_F(ReturnFrame, LeftWithoutSavingNothingIsWritten) {
  open({Event(key::Esc), Event(key::Esc), Event('S')});
  EXPECT_EQ(assetsTotal(), "0.00");
  EXPECT_EQ(registerRow().value("NUSUAT", "?"), "");
}

TEST_F(ReturnFrame, ScreensNotInThisVersionSayIt) {
  // the menu's direct donation to the children's fund (its fourth item of "Dependentes")
  open({Event(key::altLetter(U'D')), Event(key::Down), Event(key::Down), Event(key::Down), Event(key::Enter),
        Event(key::Enter), Event(key::F(12)), Event(key::Enter), Event(key::altLetter(U'T'))});
  EXPECT_TRUE(everShown("(seção 44 da declaração)"));
  // F12 without rural activity: the rural message, and the return stays where it was
  EXPECT_TRUE(everShown("Esse contribuinte não esta selecionado"));
}

}  // namespace
}  // namespace tx::shell::testing
