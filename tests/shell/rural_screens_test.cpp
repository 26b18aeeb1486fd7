// The rural activity's form screens in the headless screen, over a return written by
// `tx2022 load`: values typed on the receipts-and-expenses, result and herd screens land in the
// activity record, the result shown is the computation's, and wrong values are refused with
// their message.
#include <fstream>

#include "shell_fixture.h"
#include "tx/screen/picture.h"

namespace tx::shell::testing {
namespace {

using screen::Event;
namespace key = screen::key;

const std::string kCpf = "11144477735";

class RuralScreens : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    std::string why;
    ASSERT_TRUE(installCodeLists(prog, nullptr, &why)) << why;
    const std::string file = root + "/ret.json";
    std::ofstream(file) << R"({"format":"tx2022-return/1","CPF":"11144477735","tables":{)"
                        << R"("IMP09":[{"NOMECONTR":"ANA LAVRADORA","TEMRURAL":"S","ATV_BRASIL":"S"}],)"
                        << R"("IMP15":[{"ATV_BRASIL":"S","I7_1B":10,"I7_5B":4}],)"
                        << R"("IMP16":[{"ATV_BRASIL":"S","I2R_00":1,"I2R_01":"SITIO","I2R_04":"100"}]}})";
    auto load = tx::testing::runProgram(
        {TX2022_BINARY, "load", file, "--program-dir", prog, "--data-dir", data, "--terminal", "07"}, true);
    ASSERT_EQ(load.status, 0) << load.out;
    openConfig();
    ASSERT_TRUE(SAI_ABRE(50));
    registerDataFolder();
  }

  // Opens the return, runs `keys` in it, leaves it saving and leaves the register.
  void edit(std::initializer_list<Event> keys) {
    drv.type(kCpf).keys({Event(key::Enter)});
    drv.keys(keys);
    drv.keys({Event(key::altLetter(U'T')), Event(key::Esc)});
    MENUSELECT(11);
    EXPECT_TRUE(drv.script.empty());
  }

  nlohmann::json activity() {
    for (const auto& r : dbfRecords(data + "IMP1522.DBF"))
      if (r.value("CPF", "") == kCpf && r.value("ATV_BRASIL", "") == "S") return r;
    return {};
  }

  bool shownAt(int row, int col, const std::string& text) const {
    for (const auto& s : drv.shots)
      if (s.rowText(row).find(text) != std::string::npos) return true;
    (void)col;
    return false;
  }
};

TEST_F(RuralScreens, TypedValuesLandInTheActivityAndWrongOnesAreRefused) {
  edit({// the properties' list (F12), then the receipts and expenses: January 1500.00 / 250.00
        Event(key::F(12)), Event(key::Tab), Event('1'), Event('5'), Event('0'), Event('0'), Event(key::Enter),
        Event('2'), Event('5'), Event('0'), Event(key::Enter), Event(key::Tab),
        // the result: past the earlier losses, an option that is not S or N, then S
        Event(key::Enter), Event('X'), Event(key::Enter), Event(key::Enter), Event('S'), Event(key::Enter),
        Event(key::Tab),
        // the herd: cattle sales of 20 out of 10 are refused; births of 3 are taken
        Event(key::Enter), Event(key::Enter), Event(key::Enter), Event(key::Enter), Event('2'), Event('0'),
        Event(key::Enter), Event(key::Enter), Event(key::Up), Event(key::Up), Event('3'), Event(key::Enter),
        Event(key::Tab)});
  EXPECT_TRUE(everShown("(3)  RECEITAS E DESPESAS"));
  EXPECT_TRUE(everShown("Informe S (sim) ou N (não)."));
  EXPECT_TRUE(everShown("Atenção! Estoque Final negativo"));
  // The result of the computation: the 20 % option on 1500.00 is a taxable result of 300.00.
  EXPECT_TRUE(shownAt(13, 60, screen::TRANSFORM(Value(Decimal(300)), "@E 999,999,999.99")));
  // Final cattle stock: 10 + 3 - 4.
  EXPECT_TRUE(shownAt(10, 71, "     9"));

  const nlohmann::json a = activity();
  EXPECT_EQ(a.value("I3_01OR", ""), "1500.00");
  EXPECT_EQ(a.value("I3_01OD", ""), "250.00");
  EXPECT_EQ(a.value("OPT_20", ""), "S");
  EXPECT_EQ(a.value("I7_3B", ""), "3");
  EXPECT_EQ(a.value("I7_5B", ""), "4");
  EXPECT_EQ(a.value("I4R_07", ""), "300.00");
}

}  // namespace
}  // namespace tx::shell::testing
