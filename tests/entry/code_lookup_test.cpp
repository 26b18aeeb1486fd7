// Code cells of the record lists: a code typed is looked up in its code list (its text shown, or
// the pick list when it is not there), F1-F3 open the list from the cell; and the register's
// status list of command 27,1. Real code lists installed in the program folder; the tables read
// back by dbfread.
#include "tx/entry/code_lookup.h"
#include "tx/entry/section_editor.h"

#include "editing_fixture.h"
#include "tx/screen/screen.h"
#include "tx/store/code_lists.h"
#include "tx/store/credentials.h"

namespace tx::entry::testing {
namespace {

using screen::Event;
namespace key = screen::key;

const std::string kCpf = "11144477735";

class CodeCells : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    session = std::make_unique<screen::ScreenSession>(drv);
    std::string why;
    for (const char* list : {"DESPESA", "CODEPEN", "CODBENS", "CODDIVI", "TABPAIS", "STATUS"}) {
      bool created = false;
      ASSERT_TRUE(installCodeList(prog, list, &created, &why)) << list << ": " << why;
    }
  }
  void TearDown() override {
    session.reset();
    EditingTest::TearDown();
  }
  void open(const ReturnData& d) {
    store({d});
    ASSERT_TRUE(INIC_VAR(kCpf, false, false, ret, {}));
  }
  nlohmann::json copy(int n) { return dbfRecords(workCopyEntry(n)->path() + ".DBF"); }
  bool shown(const std::string& text) {
    for (const auto& s : drv.shots)
      for (int r = screen::kMenuRow; r <= screen::kStatusRow; ++r)
        if (s.rowText(r).find(text) != std::string::npos) return true;
    return false;
  }
  screen::HeadlessDriver drv;
  std::unique_ptr<screen::ScreenSession> session;
  OpenReturn ret;
};

// Which list serves which cell, and the cells that hold no code.
TEST(CellCodeList, EachCodeCellHasItsList) {
  struct Case {
    int opc, variant;
    const char* field;
    int area;  // 0: no list
  } cases[] = {{3, 41, "CODIDEPEN", 47}, {3, 42, "CODIDEPEN", 0}, {4, 0, "I6_3", 49}, {4, 0, "I6_6", 0},
               {5, 0, "GRPO", 46},       {22, 0, "CODB", 46},      {8, 0, "I7_8", 60}, {5, 0, "I7_2", 0},
               {6, 0, "I8_5", 48},       {23, 0, "I8_5", 48},      {52, 0, "ESTATUS", 66}, {1, 0, "I1_3", 0}};
  for (const Case& c : cases) {
    auto l = cellCodeList(c.opc, c.variant, c.field);
    EXPECT_EQ(l ? l->area : 0, c.area) << c.opc << " " << c.field;
  }
}

// The payment code cell of a new payment row: typed codes and the list's keys.
TEST_F(CodeCells, PaymentCodesAreLookedUp) {
  struct Case {
    const char* name;
    std::vector<Event> keys;  // from the code cell on
    const char* stored;
    bool description, list;
  } cases[] = {
      {"a code of the list: its text", {'1', '0', key::Enter, key::Enter}, "10", true, false},
      {"a code not in the list: the list, second row", {'3', key::Enter, key::Down, key::Enter}, "2", false, true},
      {"the list left with Esc: what the cell had", {'3', key::Enter, key::Esc}, "0", false, true},
      {"F1 in the cell: the list, first row", {key::Enter, key::F(1), key::Enter}, "1", false, true},
      {"F3 while typing: the list replaces what is typed", {'7', key::F(3), key::Down, key::Down, key::Enter},
       "9", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    closeWorkCopies();
    workAreas().closeAll();
    open(sampleReturn(kCpf, "ANA", 0, 0, 0));
    drv.shots.clear();
    drv.type("CLINICA");
    drv.keys({key::Enter});
    for (const Event& e : c.keys) drv.keys({e});
    drv.keys({key::Esc});
    EXPECT_EQ(EDITA(4, 0, ret), SectionExit::Escaped);
    EXPECT_TRUE(drv.script.empty());
    nlohmann::json rows = copy(6);
    ASSERT_EQ(rows.size(), 1u) << rows.dump();
    EXPECT_EQ(rows[0]["I6_3"], c.stored);
    if (c.description) { EXPECT_TRUE(shown("Médicos no Brasil")); }
    EXPECT_EQ(shown("Códigos de pagamentos e doações"), c.list);
  }
}

// The other code cells: groups and asset codes (within the row's group), countries, debts and
// dependants' codes.
TEST_F(CodeCells, AssetDebtAndDependantCodes) {
  // An asset code not in group 01: the list holds group 01 only, its first row taken.
  open(sampleReturn(kCpf, "ANA", 1, 0, 0));
  drv.keys({key::Right, key::Right, key::Right, key::Right, key::Right});  // the code column
  drv.type("98");
  drv.keys({key::Enter});
  drv.keys({key::Enter, key::Esc});  // the list's first row; Esc leaves the property's details
  // then F2 in the group column: the groups, the second one (02) taken
  drv.keys({key::Left, key::Left, key::Enter, key::F(2), key::Down, key::Enter});
  // the country column: "105" is in the list
  drv.keys({key::Right, key::Right, key::Right});
  drv.type("105");
  drv.keys({key::Enter, key::Enter, key::Esc});
  EXPECT_EQ(EDITA(5, 0, ret), SectionExit::Escaped);
  EXPECT_TRUE(drv.script.empty());
  EXPECT_TRUE(shown("Códigos de bens e direitos"));
  EXPECT_FALSE(shown("Veículo automotor")) << "the codes of another group are not offered";
  EXPECT_TRUE(shown("Grupos de bens e direitos"));
  EXPECT_TRUE(shown("Brasil"));
  nlohmann::json assets = copy(4);
  ASSERT_EQ(assets.size(), 1u);
  EXPECT_EQ(assets[0]["GRPO"], "02");
  EXPECT_EQ(assets[0]["I7_8"], "105");

  // A debt code not in the list: its first row.
  drv.shots.clear();
  drv.keys({key::Right, key::Right, key::Right, key::Right, key::Right});
  drv.type("99");
  drv.keys({key::Enter, key::Enter, key::Esc});
  EXPECT_EQ(EDITA(6, 0, ret), SectionExit::Escaped);
  EXPECT_TRUE(shown("Códigos de dívidas e ônus reais"));
  ASSERT_EQ(copy(5).size(), 1u);
  EXPECT_EQ(copy(5)[0]["I8_5"], "11");

  // A dependant's code of the list: its text.
  drv.shots.clear();
  ret.OPCIR_1 = 41;
  drv.type("JOAO");
  drv.keys({key::Enter});
  drv.type("21");
  drv.keys({key::Enter, key::Enter, key::Esc});
  EXPECT_EQ(EDITA(3, 0, ret), SectionExit::Escaped);
  EXPECT_TRUE(shown("Filho(a) ou enteado(a) até 21"));
  ASSERT_EQ(copy(3).size(), 1u);
  EXPECT_EQ(copy(3)[0]["CODIDEPEN"], "21");
}

// Command 27,1's list: the register's rows with their status text, the status code looked up, a
// wrong receipt refused, the access password stored protected and never shown in clear.
TEST_F(CodeCells, TheRegistersStatusList) {
  store({sampleReturn(kCpf, "ANA", 0, 0, 0), sampleReturn("52998224725", "BRUNO", 0, 0, 0)});
  ASSERT_TRUE(ABERTURA(9));
  Table* reg = workAreas().table(9);
  reg->setOrder(2);  // by name: ANA first
  reg->goTop();
  drv.keys({key::Enter, key::Home}).type("01").keys({key::Enter, key::Enter});  // "Cadastrada"
  drv.type("12345678901").keys({key::Enter, key::Enter});                    // a wrong receipt: refused
  drv.keys({key::Esc, key::Right, key::Right}).type("9090").keys({key::Enter});          // the password
  drv.keys({key::Down, key::F(2)}).keys({key::Esc});  // F2: CPF order, the grid stays open
  OpenReturn none;
  EXPECT_EQ(EDITA(52, 0, none), SectionExit::Escaped);
  EXPECT_TRUE(drv.script.empty());
  EXPECT_TRUE(shown("Cadastrada"));
  EXPECT_TRUE(shown("********"));
  EXPECT_FALSE(shown("9090"));
  EXPECT_TRUE(shown("Ctrl enter na SENHA acessa o e-Ecac."));
  workAreas().closeAll();
  nlohmann::json all = dbfRecords(table(9));
  ASSERT_EQ(all.size(), 2u) << all.dump();
  const nlohmann::json& ana = all[0]["CPF"] == kCpf ? all[0] : all[1];
  EXPECT_EQ(ana["ESTATUS"], "1");
  EXPECT_EQ(ana["RECIBOATU"], "");
  const std::string stored = ana["SENACESSO"];
  EXPECT_TRUE(isProtected(stored)) << stored;
  EXPECT_EQ(stored.find("9090"), std::string::npos);
  std::string why;
  auto keyFile = CredentialKey::open(prog, false, &why);
  ASSERT_TRUE(keyFile) << why;
  Record r(layoutFor(9));
  r.set("SENACESSO", stored);
  EXPECT_EQ(readCredential(r, kAccessPassword, &*keyFile, &why).value_or("?"), "9090");
}

}  // namespace
}  // namespace tx::entry::testing
