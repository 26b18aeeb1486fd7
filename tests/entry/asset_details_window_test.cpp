// The details window of an asset on a real open return, keys through the headless screen: the
// heirs' box of a final return with its shares grid, and the institutions list (Alt+B). Work
// copies and the institutions table read back by dbfread.
#include <gtest/gtest.h>

#include <map>

#include "editing_fixture.h"
#include "tx/entry/asset_details.h"
#include "tx/entry/asset_details_window.h"
#include "tx/entry/section_editor.h"
#include "tx/screen/screen.h"
#include "tx/screen/windows.h"
#include "tx/store/code_lists.h"

namespace tx::entry::testing {
namespace {

using screen::Event;
namespace key = screen::key;

const std::string kCpf = "11144477735";

class AssetWindow : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    session = std::make_unique<screen::ScreenSession>(drv);
  }
  void TearDown() override {
    session.reset();
    EditingTest::TearDown();
  }
  // A final return of an estate (judicial partition on 10/08/2021) with two assets, the second
  // with reference 5, and the heirs given.
  void openEstate(std::initializer_list<std::pair<const char*, int>> heirs, bool toInventory = false) {
    ReturnData d = sampleReturn(kCpf, "ESPOLIO DE ANA", 2, 0, 0);
    Record& t = *d.single(1);
    t.set("DecFinal", std::string("S"));
    t.set("DecJudi", std::string("S"));
    t.set("DataParti", *Date::ymd(2021, 8, 10));
    if (toInventory) t.set("IndSfim", std::string("S"));
    d.tables[4][1].set("I7_6", Decimal(5));
    int n = 0;
    for (auto [name, share] : heirs) {
      Record& h = d.add(3);
      h.set("NOMEDEPEN", std::string(name));
      h.set("CODIDEPEN", Decimal(100));
      h.set("NRODEPEN", Decimal(++n));
      h.set("CPFHERDE", std::string(n == 1 ? "529.982.247-25" : "111.444.777-35"));
      h.set("PERCENT", Decimal(share));
    }
    store({d});
    ASSERT_TRUE(INIC_VAR(kCpf, false, false, ret, {}));
  }
  // The code column of the first asset: its code typed again opens its details window.
  void retypeFirstCode(const char* code = "11") {
    drv.keys({key::Right, key::Right, key::Right, key::Right, key::Right});
    drv.type(code);
    drv.keys({key::Enter});
  }
  nlohmann::json copy(int n) { return dbfRecords(workCopyEntry(n)->path() + ".DBF"); }
  std::map<std::string, nlohmann::json> assetsByDescription() {
    std::map<std::string, nlohmann::json> m;
    for (const auto& r : copy(4)) m[r.value("I7_2", "")] = r;
    return m;
  }
  bool shown(const std::string& text) {
    for (const auto& s : drv.shots)
      for (int r = screen::kMenuRow; r <= screen::kStatusRow; ++r)
        if (s.rowText(r).find(text) != std::string::npos) return true;
    return false;
  }

  // Every picture shown, for a failure's message.
  std::string pictures() {
    std::string out;
    for (const auto& s : drv.shots) {
      for (int r = screen::kMenuRow; r <= screen::kStatusRow; ++r) out += s.rowText(r) + "\n";
      out += "----\n";
    }
    return out;
  }

  screen::HeadlessDriver drv;
  std::unique_ptr<screen::ScreenSession> session;
  OpenReturn ret;
};

TEST_F(AssetWindow, ChangingTheSharesMakesOneRowPerHeirAndOpensTheirGrid) {
  openEstate({{"RUI", 60}, {"EVA", 40}});
  retypeFirstCode();
  drv.type("S");
  drv.keys({key::Enter});  // the heirs' question: the shares grid opens on the percentages
  drv.type("70");
  drv.keys({key::Enter});
  drv.type("30");
  drv.keys({key::Enter, key::Esc});  // out of the grid
  drv.keys({key::Esc, key::Esc});    // the property's window, then the assets list
  (void)EDITA(5, 0, ret);
  EXPECT_TRUE(shown("padrão de participação herdeiros?"));

  auto assets = assetsByDescription();
  EXPECT_EQ(assets["BEM 1"].value("I7_6", ""), "6") << "the next reference after the highest one";
  EXPECT_EQ(assets["BEM 2"].value("I7_6", ""), "5");
  nlohmann::json shares = copy(20);
  ASSERT_EQ(shares.size(), 2u) << shares.dump();
  const std::pair<const char*, const char*> expected[] = {{"RUI", "70.00"}, {"EVA", "30.00"}};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(shares[i]["NOMEDEPEN"], expected[i].first);
    EXPECT_EQ(shares[i]["PERCENT"], expected[i].second);
    EXPECT_EQ(shares[i]["REFEREN"], "6");
    EXPECT_EQ(shares[i]["VALORBEM"], "1000.00");
    EXPECT_EQ(shares[i]["DESCRBEM"], "BEM 1");
    EXPECT_EQ(shares[i]["CODIGBEM"], "111");
    EXPECT_EQ(shares[i]["DATA_IMO"], "20210810") << "the partition date";
  }
  EXPECT_EQ(shares[0]["CPFHERDE"], "529.982.247-25");
}

// The answers to the heirs' question: refused, kept as the default shares, or without heirs.
TEST_F(AssetWindow, TheHeirsQuestionRefusesOtherLettersAndNeedsHeirs) {
  struct Case {
    const char* what;
    bool heirs;
    std::vector<int> keys;
    const char* notice;
  } cases[] = {
      {"another letter, then N", true, {'X', key::Enter, key::Esc, key::Home, 'N', key::Enter},
       "Informe com 'S'(Sim) ou 'N'(Não) para digitar o percentual de cada"},
      {"S without heirs", false, {'S', key::Enter, key::Esc}, "Cadastre antes os nomes e CPF/CNPJ dos herdeiros"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.heirs)
      openEstate({{"RUI", 100}});
    else
      openEstate({});
    retypeFirstCode();
    for (int k : c.keys) drv.script.push_back(Event(k));
    drv.keys({key::Esc, key::Esc});
    (void)EDITA(5, 0, ret);
    EXPECT_TRUE(drv.script.empty());
    EXPECT_TRUE(shown(c.notice)) << pictures();
    EXPECT_TRUE(copy(20).empty()) << copy(20).dump();
    closeWorkCopies();
    workAreas().closeAll();
    drv.shots.clear();
  }
}

TEST_F(AssetWindow, AnAssetStillToBeInventoriedIsMarked) {
  openEstate({{"RUI", 100}}, true);
  retypeFirstCode();
  drv.type("N");
  drv.keys({key::Enter});
  drv.type("S");
  drv.keys({key::Enter, key::Esc, key::Esc});
  (void)EDITA(5, 0, ret);
  EXPECT_TRUE(shown("Bem ainda a ser inventariado?"));
  auto assets = assetsByDescription();
  EXPECT_EQ(assets["BEM 1"].value("FLAG2", ""), "T");
  EXPECT_EQ(assets["BEM 2"].value("FLAG2", ""), "F");
}

class Institutions : public AssetWindow {
 protected:
  void SetUp() override {
    AssetWindow::SetUp();
    std::string why;
    ASSERT_TRUE(installCodeLists(prog, nullptr, &why)) << why;
    ASSERT_TRUE(ABERTURA(77));
    for (auto [name, cnpj] : {std::pair{"BANCO XP", "02.332.886/0001-04"}, {"ALFA INVEST", "11.222.333/0001-81"}}) {
      ASSERT_TRUE(ADD_REC(5));
      Table* t = workAreas().table(77);
      ASSERT_TRUE(t->put("NOME", Value(std::string(name))));
      ASSERT_TRUE(t->put("CNPJ", Value(std::string(cnpj))));
      ASSERT_TRUE(t->unlock());
    }
    workAreas().close(77);
    store({sampleReturn(kCpf, "ANA", 1, 0, 0)});
    ASSERT_TRUE(INIC_VAR(kCpf, false, false, ret, {}));
    // the first asset becomes an investment (0402): group, then code, each cell cleared first;
    // each code found in its list shows its text in a box that a key closes
    drv.keys({key::Right, key::Right, key::Right, key::Right});
    drv.keys({key::Enter, key::CtrlY, '4', key::Enter, key::Enter});
    drv.keys({key::Enter, key::CtrlY, '2', key::Enter, key::Enter});
  }
  nlohmann::json listed() { return dbfRecords(prog + "AuxBanco.DBF"); }
};

TEST_F(Institutions, AltBFillsTheNameAndTheCnpjFromTheList) {
  drv.keys({key::alt('b'), key::Down, key::Enter});  // the list by name: ALFA INVEST, BANCO XP
  drv.keys({key::Esc, key::Esc});                    // the window kept as it is, then the list
  (void)EDITA(5, 0, ret);
  EXPECT_TRUE(shown("Banco / Empresa")) << pictures();
  nlohmann::json a = copy(4).at(0);
  EXPECT_EQ(a["REG_AVI"], "BANCO XP");
  EXPECT_EQ(a["CPF_CNPJ"], "02.332.886/0001-04");
  EXPECT_EQ(a["JA_FEZ"], "S");
  EXPECT_EQ(listed().size(), 2u) << "a document already there is not added again";
}

TEST_F(Institutions, ADocumentAndNameTypedJoinTheList) {
  drv.type("33000167000101");
  drv.keys({key::Enter});
  drv.type("NOVA CORRETORA");
  drv.keys({key::Enter, key::Esc});
  (void)EDITA(5, 0, ret);
  nlohmann::json rows = listed();
  ASSERT_EQ(rows.size(), 3u) << rows.dump();
  EXPECT_EQ(rows[2]["NOME"], "NOVA CORRETORA");
  EXPECT_EQ(rows[2]["CNPJ"], "33.000.167/0001-01");
  EXPECT_EQ(copy(4).at(0)["JA_FEZ"], "S");
}

}  // namespace
}  // namespace tx::entry::testing
