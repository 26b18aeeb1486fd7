// Screen 2 (the carnê-leão grid) in the headless screen on a real data folder: months typed or
// summed from the income rows, the saved tables read back by dbfread, and the same return's
// totals as tx2022 calc and tx2022 leao print them.
#include <nlohmann/json.hpp>
#include <sstream>

#include "shell_fixture.h"
#include "tx/entry/blank_return.h"
#include "tx/entry/return_tables.h"

namespace tx::shell::testing {
namespace {

using screen::Event;
namespace key = screen::key;

const std::string kCpf = "11144477735";
const std::string kDependant = "52998224725";

class CarneLeaoScreen : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    std::string why;
    ASSERT_TRUE(installCodeLists(prog, nullptr, &why)) << why;
    openConfig();
    ASSERT_TRUE(SAI_ABRE(50));
    registerDataFolder();
  }
  // A return in entry mode `mode` with one dependant, and the dependant's income from an
  // individual in March (mode 1 sums it into the dependant's grid).
  // With `titularIncome`, January's 3,000.00 from an individual for the titular too.
  void write(int mode, bool titularIncome = false) {
    ReturnData d;
    d.cpf = kCpf;
    for (int n : {9, 1}) entry::applyBlankReturn(d.add(n), clock());
    d.single(9)->set("NOMECONTR", std::string("ANA LIMA"));
    d.single(1)->set("CAL_AUTO", Decimal(mode));
    Record& dep = d.add(3);
    dep.set("NRODEPEN", Decimal(1));
    dep.set("CODIDEPEN", Decimal(21));
    dep.set("CPFDEPEN", kDependant);
    dep.set("NOMEDEPEN", std::string("JOAO LIMA"));
    Record& row = d.add(2);
    row.set("I1_1", std::string("F"));
    row.set("I1_11", std::string("N"));
    row.set("I1_8", kDependant);
    row.set("I1_2", std::string("CLINICA"));
    row.set("I1_4", *Decimal::parse("3000.00"));
    row.set("I1_403", *Decimal::parse("3000.00"));
    if (titularIncome) {
      Record& own = d.add(2);
      own.set("I1_1", std::string("F"));
      own.set("I1_11", std::string("S"));
      own.set("I1_4", *Decimal::parse("3000.00"));
      own.set("I1_401", *Decimal::parse("3000.00"));
    }
    for (const auto& o : entry::writeReturns({d})) ASSERT_EQ(o.error, "");
  }
  // Opens the return, runs the keys, leaves saving (Alt+T) and the register prompt.
  void edit(std::initializer_list<Event> keys) {
    drv.type(kCpf).keys({Event(key::Enter)});
    drv.keys(keys);
    drv.keys({Event(key::altLetter(U'T')), Event(key::Esc)});
    MENUSELECT(11);
    EXPECT_TRUE(drv.script.empty());
  }
  nlohmann::json grid(const std::string& person) {
    for (const auto& r : dbfRecords(data + "IMP1222.DBF"))
      if (r.value("CPF", "") == kCpf && r.value("CPFDEPEN", "?") == person) return r;
    return nlohmann::json::object();
  }
  nlohmann::json totals() {
    for (const auto& r : dbfRecords(data + "IMP0122.DBF"))
      if (r.value("CPF", "") == kCpf) return r;
    return nlohmann::json::object();
  }
  // What a batch subcommand prints for the return, line by line.
  std::vector<nlohmann::json> batch(const std::string& command) {
    workAreas().closeAll();
    auto r = tx::testing::runProgram(
        {TX2022_BINARY, command, kCpf, "--program-dir", prog, "--data-dir", data, "--terminal", "08"});
    EXPECT_EQ(r.status, 0) << command;
    std::vector<nlohmann::json> lines;
    std::istringstream in(r.out);
    for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l, nullptr, false));
    return lines;
  }
};

TEST_F(CarneLeaoScreen, Mode2MonthsTypedAreSavedAndGiveTheTotalsOfCalc) {
  write(2);
  edit({Event(key::F(2)),
        // January: 5,000.00 from individuals
        Event('5'), Event('0'), Event('0'), Event('0'), Event(key::Enter),
        // column 5: 300.00 is the dependant's 189.59 and 110.41 of social security ("S")
        Event(key::Right), Event(key::Right), Event(key::Right), Event('3'), Event('0'), Event('0'), Event(key::Enter),
        Event('S'),
        // paid 400,00 of the 423.14 due
        Event(key::Right), Event('4'), Event('0'), Event('0'), Event(key::Enter),
        // February: 3,000.00
        Event(key::Down), Event(key::Left), Event(key::Left), Event(key::Left), Event(key::Left), Event('3'), Event('0'),
        Event('0'), Event('0'), Event(key::Enter),
        // leaving the grid asks the type of the income: rent
        Event(key::Esc), Event('A'), Event(key::Enter)});
  EXPECT_TRUE(everShown("110,41 deve ser considerado como  Previdência?"));
  EXPECT_TRUE(everShown("Depen+Previ"));
  EXPECT_TRUE(everShown("PREENCHIMENTO ATUAL:2)SÓ OS TOTAIS"));
  nlohmann::json g = grid("");
  EXPECT_EQ(g.value("I2_101", ""), "5000.00");
  EXPECT_EQ(g.value("I2_401", ""), "300.00");
  EXPECT_EQ(g.value("I2_501", ""), "400.00");
  EXPECT_EQ(g.value("I2_601", ""), "423.14");  // 4,700.00 x 27.5 % - 869.36
  EXPECT_EQ(g.value("I2_102", ""), "3000.00");
  EXPECT_EQ(g.value("I2_602", ""), "95.20");
  EXPECT_EQ(g.value("I2_113", ""), "8000.00");
  EXPECT_EQ(g.value("I2_613", ""), "518.34");
  nlohmann::json t = totals();
  EXPECT_EQ(t.value("I13_03", ""), "8000.00");
  EXPECT_EQ(t.value("I13_29", ""), "400.00");
  EXPECT_EQ(t.value("CARNEINSS", ""), "110.41");
  EXPECT_EQ(t.value("TIPO_PF", ""), "A");

  // The same return in batch: calc's summary lines are the grid's totals, and leao prints the
  // grid the screen saved.
  auto calc = batch("calc");
  ASSERT_EQ(calc.size(), 1u);
  auto leao = batch("leao");
  ASSERT_EQ(leao.size(), 2u);  // the titular's grid, then the totals (the dependant has none)
  const nlohmann::json& sum = leao.back();
  for (const char* line : {"I13_03", "I13_04", "I13_49", "I13_50", "I13_18", "I13_29", "I13_30"})
    EXPECT_EQ(calc[0][line], sum[line]) << line;
  EXPECT_DOUBLE_EQ(leao[0]["months"][0]["due"].get<double>(), 423.14);
  EXPECT_DOUBLE_EQ(leao[0]["months"][1]["income"].get<double>(), 3000.00);
}

// The grid is wider than the screen: moving right brings the corrected column in while the
// month column stays, and moving back left shows the first columns again.
TEST_F(CarneLeaoScreen, CorrectedColumnScrollsInBesideTheMonths) {
  write(2);
  auto headingsShown = [&](const std::vector<std::string>& want, const std::string& absent) {
    for (const auto& shot : drv.shots) {
      const std::string h = shot.rowText(6);
      bool all = h.find(absent) == std::string::npos;
      for (const std::string& w : want) all = all && h.find(w) != std::string::npos;
      if (all) return true;
    }
    return false;
  };
  edit({Event(key::F(2)), Event('5'), Event('0'), Event('0'), Event('0'), Event(key::Enter), Event(key::Right),
        Event(key::Right), Event(key::Right), Event(key::Right), Event(key::Right), Event(key::Right),
        Event(key::Right), Event(key::Right), Event(key::Left), Event(key::Left), Event(key::Left), Event(key::Left),
        Event(key::Left), Event(key::Left), Event(key::Left), Event(key::Esc), Event('A'), Event(key::Enter)});
  EXPECT_TRUE(headingsShown({"Mês", "Corrigido"}, "Pes.Física"));
  EXPECT_TRUE(headingsShown({"Mês", "Pes.Física"}, "Corrigido"));
}

TEST_F(CarneLeaoScreen, Mode1DependantPageSumsTheIncomeRowsAndAltNCountsTheTaxDue) {
  write(1, true);
  // the dependant's page from the menu of the F2 screen; Alt+N: the larger of paid and due
  edit({Event(key::altLetter(U'F')), Event(key::Down), Event(key::Enter), Event(key::Enter), Event(key::alt('n')),
        Event(key::Enter), Event(key::Esc)});
  EXPECT_TRUE(everShown("Dependente CPF 529.982.247-25 JOAO LIMA"));
  EXPECT_TRUE(everShown("para a tela 7 será  a SOMA DOS MAIORES VALORES encontrados"));
  EXPECT_TRUE(everShown("L. DEVIDO *"));
  nlohmann::json g = grid(kDependant);
  EXPECT_EQ(g.value("I2_103", ""), "3000.00");
  EXPECT_EQ(g.value("I2_603", ""), "95.20");
  nlohmann::json t = totals();
  EXPECT_EQ(t.value("I13_04", ""), "3000.00");
  EXPECT_EQ(t.value("I13_30", ""), "95.20");  // SO_REC false: the tax due counts
  EXPECT_EQ(t.value("SO_REC", ""), "F");
  // the register counts every month left to pay as a carnê-leão DARF, the titular's and the
  // dependant's (whose grid was written first)
  auto reg = dbfRecords(data + "IMP0922.DBF");
  ASSERT_EQ(reg.size(), 1u);
  EXPECT_EQ(reg[0].value("NRCLEAO", ""), "2");
  EXPECT_EQ(t.value("I13_03", ""), "3000.00");
}

TEST_F(CarneLeaoScreen, AltAChangesTheModeAndMode4GivesTheIncomeOfTheTaxPaid) {
  write(3);
  // mode 3 -> 4 (its explanation), then June's tax paid 100,00
  edit({Event(key::F(2)), Event(key::alt('a')), Event(key::Enter), Event(key::Down), Event(key::Down), Event(key::Down),
        Event(key::Down), Event(key::Down), Event(key::Right), Event(key::Right), Event(key::Right), Event(key::Right),
        Event('1'), Event('0'), Event('0'), Event(key::Enter), Event(key::Esc), Event(key::Enter)});
  EXPECT_TRUE(everShown("Essa opção faz a conta ao inverso. Informado o valor do imposto"));
  nlohmann::json g = grid("");
  EXPECT_EQ(g.value("I2_106", ""), "3032.00");
  EXPECT_EQ(g.value("I2_506", ""), "100.00");
  EXPECT_EQ(g.value("I2_606", ""), "100.00");
  EXPECT_EQ(totals().value("CAL_AUTO", ""), "4");
}

TEST_F(CarneLeaoScreen, BatchTypesMonthsAsTheScreenDoesAndSavesThem) {
  write(2);
  workAreas().closeAll();
  auto run = [&](std::vector<std::string> args) {
    args.insert(args.begin(), TX2022_BINARY);
    args.insert(args.end(), {"--program-dir", prog, "--data-dir", data, "--terminal", "08"});
    return tx::testing::runProgram(args, true);
  };
  // column 5 above the dependant's 189.59: without --yes the excess is refused as social security
  auto r = run({"leao", kCpf, "--set", "1:2=5000.00", "--set", "1:5=300.00", "--set", "1:6=505.64", "--save"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("(resposta: Não)"), std::string::npos) << r.out;
  nlohmann::json g = grid("");
  EXPECT_EQ(g.value("I2_101", ""), "5000.00");
  EXPECT_EQ(g.value("I2_401", ""), "189.59");
  EXPECT_EQ(g.value("I2_601", ""), "453.50");  // 4,810.41 x 27.5 % - 869.36
  EXPECT_EQ(totals().value("I13_29", ""), "505.64");
  EXPECT_EQ(totals().value("CARNEINSS", ""), "0.00");
  // refused, nothing written: a month 13, a dependant's column 5, a CPF that is no dependant
  for (std::vector<std::string> bad : {std::vector<std::string>{"--set", "13:2=1.00"},
                                       {"--dependent", kDependant, "--set", "2:5=10.00"},
                                       {"--dependent", "11111111111", "--set", "2:2=10.00"}}) {
    bad.insert(bad.begin(), {"leao", kCpf});
    bad.push_back("--save");
    EXPECT_EQ(run(bad).status, 1) << bad[3];
  }
  EXPECT_EQ(grid("").value("I2_102", ""), "0.00");
  EXPECT_TRUE(grid(kDependant).empty());
}

}  // namespace
}  // namespace tx::shell::testing
