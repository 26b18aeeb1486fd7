// Screen 8 of an open return in the headless screen: an alienation typed in its list is computed
// as it is typed, saved with the return, and Esc at an exemption question grants nothing.
#include "shell_fixture.h"
#include "tx/entry/blank_return.h"
#include "tx/entry/return_tables.h"

namespace tx::shell::testing {
namespace {

using screen::Event;
namespace key = screen::key;

const std::string kCpf = "11144477735";

class GainsScreens : public ShellTest {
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
    for (const auto& o : entry::writeReturns({d})) ASSERT_EQ(o.error, "");
  }
  // The keys that open the return; the test's keys follow, then finish() leaves it saving.
  void start() { drv.type(kCpf).keys({Event(key::Enter)}); }
  void finish() {
    drv.keys({Event(key::altLetter(U'T')), Event(key::Esc)});
    MENUSELECT(11);
    EXPECT_TRUE(drv.script.empty());
  }
  void dump() {
    for (size_t i = 0; i < drv.shots.size(); ++i) {
      std::string all;
      for (int r = screen::kMenuRow; r <= screen::kStatusRow; ++r) all += drv.shots[i].rowText(r) + "\n";
      std::fprintf(stderr, "---- shot %zu\n%s", i, all.c_str());
    }
  }
  std::vector<nlohmann::json> gains() {
    std::vector<nlohmann::json> out;
    for (const auto& r : dbfRecords(data + "IMP0722.DBF"))
      if (r.value("CPF", "") == kCpf) out.push_back(r);
    return out;
  }
};

// A house bought in January 2015 for 10,000.00 and sold in May 2021 for 30,000.00: Esc at "is
// the month's total above the limit?" keeps the small-value exemption off, so the gain less its
// FR2 reduction (77 months: 1 - 1/1.0035^77) is taxed at 15 %.
TEST_F(GainsScreens, AnAlienationTypedInTheListIsComputedAndSaved) {
  start();
  drv.keys({Event(key::F(8)), Event(key::Ins)});
  drv.type("CASA").keys({Event(key::Enter)});
  drv.type("01012015").keys({Event(key::Enter)});
  drv.type("10052021").keys({Event(key::Enter)});
  drv.type("30000").keys({Event(key::Enter), Event(key::Esc)});  // Esc at the small-value question
  drv.type("10000").keys({Event(key::Enter), Event(key::Enter)});
  drv.type("N").keys({Event(key::Enter)});  // not the only property
  drv.type("N").keys({Event(key::Enter)});  // past the last field: the form is left and written
  drv.keys({Event(key::Esc)});              // the list
  finish();
  EXPECT_TRUE(everShown("O valor do conjunto dos bens ou direitos da mesma natureza,"));
  EXPECT_TRUE(everShown("Tributável        15.282,42"));
  auto rows = gains();
  if (rows.size() != 1u) dump();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].value("TIPO_BEM", ""), "1");
  EXPECT_EQ(rows[0].value("BEM_NRO", ""), "1");
  EXPECT_EQ(rows[0].value("PEQ_VALOR", ""), "N");
  EXPECT_EQ(rows[0].value("GAN_TRIV", ""), "15282.42");
  EXPECT_EQ(rows[0].value("VAL_IMPOSV", ""), "2292.36");
}

// "N" to the same question grants the small-value exemption; Del then removes the alienation.
TEST_F(GainsScreens, NoToTheQuestionExemptsAndDelRemoves) {
  start();
  drv.keys({Event(key::F(8)), Event(key::Ins)});
  drv.type("TERRENO").keys({Event(key::Enter), Event(key::Enter)});
  drv.type("10052021").keys({Event(key::Enter)});
  drv.type("30000").keys({Event(key::Enter), Event('N')});
  drv.type("10000").keys({Event(key::Enter), Event(key::Enter)});
  drv.type("N").keys({Event(key::Enter)});
  drv.type("N").keys({Event(key::Enter), Event(key::Esc)});
  finish();
  auto rows = gains();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].value("PEQ_VALOR", ""), "S");
  EXPECT_EQ(rows[0].value("GAN_TRIV", ""), "0.00");
  EXPECT_EQ(rows[0].value("VAL_NAOTRI", ""), "20000.00");

  start();
  drv.keys({Event(key::F(8)), Event(key::Del), Event('S'), Event(key::Esc)});
  finish();
  EXPECT_TRUE(gains().empty());
}

// Screen 9: a month of a typed line of the common worksheet, computed and saved with the return.
TEST_F(GainsScreens, AWorksheetMonthTypedIsSaved) {
  start();
  drv.keys({Event(key::F(9)), Event(key::Enter)});  // line 1, January
  drv.type("1000").keys({Event(key::Enter), Event(key::Esc)});
  finish();
  EXPECT_TRUE(everShown("Renda Variável Op.Comum"));
  bool found = false;
  for (const auto& r : gains())
    if (r.value("TIPO_BEM", "") == "4" && r.value("RVAR_NRO", "") == "1" && r.value("DAY_TRADE", "") == "1") {
      found = true;
      EXPECT_EQ(r.value("REC_MES01", ""), "1000.00");
    }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace tx::shell::testing
