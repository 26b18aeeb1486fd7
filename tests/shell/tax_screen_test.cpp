// The screens of the computation in the headless screen, over a return written by `tx2022 load`:
// the tax screen shows what `tx2022 calc` prints, the model switch, the quotas; the balance
// screen's detail lists; the exempt summary with its typed lines.
#include <fstream>

#include "shell_fixture.h"
#include "tx/screen/picture.h"

namespace tx::shell::testing {
namespace {

using screen::Event;
namespace key = screen::key;

const std::string kCpf = "11144477735";

class ComputationScreens : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    std::string why;
    ASSERT_TRUE(installCodeLists(prog, nullptr, &why)) << why;
    // 60,000 from a company, 1,000 withheld: simplified base 48,000 in the 22.5 % bracket, tax
    // 10,800.00 - 7,633.51 = 3,166.49, 2,166.49 to pay.
    const std::string file = root + "/ret.json";
    std::ofstream(file) << R"({"format":"tx2022-return/1","CPF":"11144477735","tables":{)"
                        << R"("IMP09":[{"NOMECONTR":"ANA TESTE","USAPADRAO":"S"}],)"
                        << R"("IMP02":[{"I1_1":"J","I1_11":"S","I1_2":"EMPRESA","I1_3":"11222333000181",)"
                        << R"("I1_4":60000,"I1_5":1000}]}})";
    auto load = tx::testing::runProgram(
        {TX2022_BINARY, "load", file, "--program-dir", prog, "--data-dir", data, "--terminal", "07"}, true);
    ASSERT_EQ(load.status, 0) << load.out;
    openConfig();
    ASSERT_TRUE(SAI_ABRE(50));
    registerDataFolder();
  }

  // What `tx2022 calc` prints for the return as it is stored.
  nlohmann::json calc() {
    auto run = tx::testing::runProgram({TX2022_BINARY, "calc", kCpf, "--program-dir", prog, "--data-dir", data});
    EXPECT_EQ(run.status, 0) << run.out;
    auto j = nlohmann::json::parse(run.out, nullptr, false);
    return j.is_discarded() ? nlohmann::json() : j;
  }

  // Opens the return, runs `keys` in it, leaves it saving and leaves the register.
  void edit(std::initializer_list<Event> keys) {
    drv.type(kCpf).keys({Event(key::Enter)});
    drv.keys(keys);
    drv.keys({Event(key::altLetter(U'T')), Event(key::Esc)});
    MENUSELECT(11);
    EXPECT_TRUE(drv.script.empty());
  }

  static std::string money(const std::string& jsonNumber) {
    return screen::TRANSFORM(Value(*Decimal::parse(jsonNumber)), "@E 999,999,999.99");
  }
  static std::string number(const nlohmann::json& j, const char* name) {
    return j.contains(name) ? j[name].dump() : "?";
  }

  // Whether some picture showed `text` at (row, col).
  bool shownAt(int row, int col, const std::string& text) const {
    for (const auto& s : drv.shots) {
      const std::u32string r = toU32(s.rowText(row));
      if (r.size() >= size_t(col) && r.substr(size_t(col)).rfind(toU32(text), 0) == 0) return true;
    }
    return false;
  }
  static std::u32string toU32(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
      unsigned char c = s[i];
      int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      char32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
      for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
      out += cp;
      i += n;
    }
    return out;
  }

  nlohmann::json storedTotals() {
    for (const auto& r : dbfRecords(data + "IMP0122.DBF"))
      if (r.value("CPF", "") == kCpf) return r;
    return {};
  }
  nlohmann::json storedRegister() {
    auto reg = dbfRecords(data + "IMP0922.DBF");
    return reg.size() == 1 ? reg[0] : nlohmann::json();
  }
};

TEST_F(ComputationScreens, TaxScreenShowsWhatCalcPrints) {
  nlohmann::json c = calc();
  ASSERT_EQ(number(c, "I13_26"), "3166.49");
  edit({Event(key::F(7))});
  // The simplified frame: line n on row n + 1, values from column 50.
  EXPECT_TRUE(shownAt(2, 1, "01.Rend.Tributável P.Jurídica do Titular"));
  EXPECT_TRUE(shownAt(9, 50, money(number(c, "I13_08"))));
  EXPECT_TRUE(shownAt(10, 50, money("12000.00")));  // the discount used: 20 %
  EXPECT_TRUE(shownAt(11, 50, money(number(c, "I13_20"))));
  EXPECT_TRUE(shownAt(13, 50, money(number(c, "I13_26"))));
  EXPECT_TRUE(shownAt(14, 50, money(number(c, "I13_27"))));
  EXPECT_TRUE(shownAt(21, 50, money(number(c, "I13_35"))));
  EXPECT_TRUE(shownAt(22, 1, "21.SALDO IMPOSTO A PAGAR " + money(number(c, "I13_36"))));
  EXPECT_TRUE(shownAt(23, 50, money(number(c, "I13_37"))));
}

TEST_F(ComputationScreens, ModelSwitchRedrawsTheCompleteScreenAndIsSaved) {
  // Fields of the simplified screen: complementary tax, Law 11.033, quotas, the simulation, then
  // the switch.
  edit({Event(key::F(7)), Event(key::Enter), Event(key::Enter), Event(key::Enter), Event(key::Enter), Event('S'),
        Event(key::Enter)});
  // Complete: no deductions, base 60,000: 60,000 x 27.5 % - 10,432.32 = 6,067.68.
  EXPECT_TRUE(shownAt(3, 40, "20.Base de cálculo"));
  EXPECT_TRUE(shownAt(3, 64, money("60000.00")));
  EXPECT_TRUE(shownAt(4, 64, money("6067.68")));
  EXPECT_TRUE(shownAt(24, 2, "ATENÇÃO! É mais vantajoso usar o formulário simples"));
  EXPECT_EQ(storedRegister().value("USAPADRAO", ""), "N");
  EXPECT_EQ(storedTotals().value("I13_26", ""), "6067.68");
  EXPECT_EQ(number(calc(), "I13_26"), "6067.68");
}

TEST_F(ComputationScreens, QuotasAboveTheMostAllowedBecomeTheMost) {
  // 2,166.49 to pay: at most 8 quotas (43 by the 50.00 minimum); 9 typed becomes 8 of 270.81.
  edit({Event(key::F(7)), Event(key::Enter), Event(key::Enter), Event('9'), Event(key::Enter)});
  EXPECT_TRUE(shownAt(23, 50, money("270.81")));
  EXPECT_TRUE(shownAt(23, 1, "23.Em 8"));
  EXPECT_EQ(storedTotals().value("QTD_QUOTA", ""), "8");
  EXPECT_EQ(storedTotals().value("I13_37", ""), "270.81");
}

TEST_F(ComputationScreens, ComplementaryTaxTypedLowersTheBalance) {
  edit({Event(key::F(7)), Event('5'), Event('0'), Event('0'), Event(key::Enter)});
  EXPECT_TRUE(shownAt(17, 50, money("500.00")));
  EXPECT_TRUE(shownAt(22, 26, money("1666.49")));
  EXPECT_EQ(number(calc(), "I13_36"), "1666.49");
}

TEST_F(ComputationScreens, BalanceDetailLists) {
  edit({Event(key::F(10)), Event(key::Alt | key::F(1)), Event(key::Esc), Event(key::Alt | key::F(2)),
        Event(key::Enter)});
  EXPECT_TRUE(everShown("Recebido de P.Jurídica pelo Titular"));
  EXPECT_TRUE(everShown("Total dos Rendimentos Tributáveis"));
  EXPECT_TRUE(everShown("Nada declarado"));  // no exempt income
  // The sources: the taxable income, their total.
  EXPECT_TRUE(shownAt(3, 1, "Rend. tributável AltF1 " + money("60000.00")));
  EXPECT_TRUE(shownAt(14, 1, "Total das RECEITAS.... " + money("60000.00")));
}

TEST_F(ComputationScreens, BalanceScreenRunsThePendencyCheck) {
  auto notes = [&] {
    size_t n = 0;
    for (const auto& r : dbfRecords(data + "IMP1122.DBF"))
      if (r.value("CPF", "") == kCpf && r.value("CODERR", "0") != "0") ++n;
    return n;
  };
  ASSERT_EQ(notes(), 0u);
  // the switch starts at A: entering the screen checks the return, its notes saved with it
  // (no address, no occupation...), and no verdict is told
  edit({Event(key::F(10))});
  EXPECT_GT(notes(), 0u);
  EXPECT_FALSE(everShown("F11)"));
  // S on the switch (the last field) checks it now and tells the verdict
  std::vector<Event> keys{Event(key::F(10))};
  for (int i = 0; i < 9; ++i) keys.emplace_back(key::Enter);
  for (Event e : {Event('S'), Event(key::Enter), Event(key::Enter)}) keys.push_back(e);
  drv.type(kCpf).keys({Event(key::Enter)});
  for (const Event& e : keys) drv.keys({e});
  drv.keys({Event(key::altLetter(U'T')), Event(key::Esc)});
  MENUSELECT(11);
  EXPECT_TRUE(drv.script.empty());
  EXPECT_TRUE(everShown("Veja a relação na tela 11(F11)") || everShown("Confira a relação na tela 11 (F11)") ||
              everShown("convém ver a relação na tela 11 (F11)"));
}

TEST_F(ComputationScreens, ExemptSummaryTypedLinesAndCapitalGainParts) {
  // Life insurance 1,000.00; Enter on the capital-gain line opens its parts: 500.00 of goods of
  // small value.
  edit({Event(key::F(3)), Event('1'), Event('0'), Event('0'), Event('0'), Event(key::Enter), Event(key::Enter),
        Event('5'), Event('0'), Event('0'), Event(key::Enter), Event(key::Esc)});
  EXPECT_TRUE(everShown("Ganhos de capital"));
  EXPECT_TRUE(shownAt(5, 65, money("500.00")));
  EXPECT_TRUE(shownAt(24, 65, money("1500.00")));  // the total of exempt income, on the footer
  nlohmann::json t = storedTotals();
  EXPECT_EQ(t.value("I3_02", ""), "1000.00");
  EXPECT_EQ(t.value("I3_04GCPV", ""), "500.00");
  EXPECT_EQ(t.value("I13_44", ""), "1500.00");
}


// tx2022 simulate: the income for a wanted balance, taken back through load and calc.
TEST_F(ComputationScreens, SimulateBatchRoundTrip) {
  auto run = tx::testing::runProgram({TX2022_BINARY, "simulate", kCpf, "--balance", "1000", "--income", "100000",
                                      "--program-dir", prog, "--data-dir", data});
  ASSERT_EQ(run.status, 0) << run.out;
  auto j = nlohmann::json::parse(run.out, nullptr, false);
  ASSERT_FALSE(j.is_discarded()) << run.out;
  EXPECT_EQ(number(j, "USAPADRAO"), "\"S\"");
  EXPECT_EQ(number(j, "desconto"), "16754.34");
  EXPECT_EQ(number(j, "imposto"), "12460.23");
  const std::string income = number(j, "renda");
  ASSERT_NE(income, "?");
  // Another taxpayer with that income and the same 1,000.00 withheld has 1,000.00 to pay.
  const std::string file = root + "/other.json";
  std::ofstream(file) << R"({"format":"tx2022-return/1","CPF":"52998224725","tables":{)"
                      << R"("IMP09":[{"NOMECONTR":"OUTRO","USAPADRAO":"S"}],)"
                      << R"("IMP02":[{"I1_1":"J","I1_11":"S","I1_2":"EMPRESA","I1_3":"11222333000181",)"
                      << R"("I1_4":)" << income << R"(,"I1_5":1000}]}})";
  workAreas().closeAll();
  auto load = tx::testing::runProgram(
      {TX2022_BINARY, "load", file, "--program-dir", prog, "--data-dir", data, "--terminal", "07"}, true);
  ASSERT_EQ(load.status, 0) << load.out;
  auto back = tx::testing::runProgram({TX2022_BINARY, "calc", "52998224725", "--program-dir", prog, "--data-dir", data});
  auto k = nlohmann::json::parse(back.out, nullptr, false);
  ASSERT_FALSE(k.is_discarded()) << back.out;
  EXPECT_EQ(Decimal::parse(number(k, "IMPPGRE")).value_or(Decimal()), Decimal(1000));
}

TEST_F(ComputationScreens, SimulateBatchRefusals) {
  struct Case { std::vector<std::string> args; std::string message; } cases[] = {
      {{"--balance", "-1000.01"}, "O valor máximo de restituição de imposto é R$1.000,00"},
      {{"--balance", "mil"}, "--balance inválido: mil"},
      {{"--deduction", "500"}, "Abatimentos somente na declaração completa!"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv{TX2022_BINARY, "simulate", kCpf, "--program-dir", prog, "--data-dir", data};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    auto run = tx::testing::runProgram(argv, true);
    EXPECT_EQ(run.status, 1) << c.args[0];
    EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
  }
}

}  // namespace
}  // namespace tx::shell::testing
