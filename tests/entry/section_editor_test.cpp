// The list editor on a real open return: keys through the headless screen, the work copies read
// back by dbfread.
#include "tx/entry/section_editor.h"
#include "tx/entry/section_rules.h"

#include <algorithm>
#include <map>

#include "editing_fixture.h"
#include "tx/screen/screen.h"
#include "tx/screen/windows.h"

namespace tx::entry::testing {
namespace {

using screen::Event;
namespace key = screen::key;

const std::string kCpf = "11144477735";

class SectionEditor : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    session = std::make_unique<screen::ScreenSession>(drv);
  }
  void TearDown() override {
    session.reset();
    EditingTest::TearDown();
  }
  void open(const ReturnData& data) {
    store({data});
    ASSERT_TRUE(INIC_VAR(kCpf, false, false, ret, {}));
  }
  // The work copy of table n as dbfread reads it.
  nlohmann::json copy(int n) { return dbfRecords(workCopyEntry(n)->path() + ".DBF"); }
  std::vector<std::string> copyColumn(int n, const std::string& field) {
    std::vector<std::string> v;
    for (const auto& r : copy(n)) v.push_back(r.value(field, ""));
    return v;
  }
  // Whether some picture shown while waiting for a key held the text.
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

TEST_F(SectionEditor, AnEmptyListTakesANewRowAndThePaymentCodeRules) {
  open(sampleReturn(kCpf, "ANA", 0, 0, 0));
  drv.type("CLINICA");
  drv.keys({key::Enter});
  drv.type("30");
  drv.keys({key::Enter, key::Esc});  // the alimony code without a recipient: the notice
  drv.keys({key::Left});
  drv.type("15");
  drv.keys({key::Enter, key::Right});  // code 15 (abroad), then past "Nr"
  drv.type("11144477735");
  drv.keys({key::Enter, key::Esc});  // a document on a payment abroad: the notice
  drv.keys({key::Esc});
  EXPECT_EQ(EDITA(4, 0, ret), SectionExit::Escaped);
  EXPECT_TRUE(shown("Para lançar a pensão precisa antes cadastrar o alimentando"));
  EXPECT_TRUE(shown("Nao colocar CPF ou CNPJ em despesa no exterior"));
  nlohmann::json rows = copy(6);
  ASSERT_EQ(rows.size(), 1u) << rows.dump();
  EXPECT_EQ(rows[0]["CPF"], kCpf);
  EXPECT_EQ(rows[0]["I6_1"], "CLINICA");
  EXPECT_EQ(rows[0]["I6_3"], "15");
  EXPECT_EQ(rows[0]["I6_2"], "");
}

TEST_F(SectionEditor, InsertionShiftsLaterLinesAndGroupsAreNormalised) {
  open(sampleReturn(kCpf, "ANA", 3, 0, 0));
  drv.keys({key::Down, key::Ins, 'S'});  // after line 20; the new row is the current one
  drv.keys({key::Right, key::Right, key::Right, key::Right});  // its group column
  drv.type("9");
  drv.keys({key::Enter, key::Esc,
            key::Esc});  // "Grupo não existe": the cursor stays; Esc leaves the cell
  drv.type("1");
  drv.keys({key::Enter});  // "01", and on to the code
  drv.type("1");
  drv.keys({key::Enter, key::Esc, key::Tab});  // Esc leaves the property's details window
  EXPECT_EQ(EDITA(5, 0, ret), SectionExit::Key);
  EXPECT_EQ(screen::vars().ULTTECLA, key::Tab);
  EXPECT_TRUE(shown("Grupo não existe. Confira!"));
  std::map<std::string, nlohmann::json> byLine;
  for (const auto& r : copy(4)) byLine[r.value("I7_0", "")] = r;
  ASSERT_EQ(byLine.size(), 4u);
  EXPECT_EQ(byLine["10"]["I7_2"], "BEM 1");
  EXPECT_EQ(byLine["20"]["I7_2"], "BEM 2");
  EXPECT_EQ(byLine["31"]["I7_2"], "BEM 3") << "the line after the new one moves on";
  EXPECT_EQ(byLine["21"]["CPF"], kCpf);
  EXPECT_EQ(byLine["21"]["GRPO"], "01");
  EXPECT_EQ(byLine["21"]["CODB"], "01");
}

ReturnData withDependants() {
  ReturnData d = sampleReturn(kCpf, "ANA", 1, 0, 0);
  const char* names[] = {"ANA FILHA", "BIA", "CAIO"};
  const char* cpfs[] = {"52998224725", "39053344705", "71428793860"};
  for (int i = 0; i < 3; ++i) {
    Record& p = d.add(3);
    p.set("NOMEDEPEN", std::string(names[i]));
    p.set("NRODEPEN", Decimal(i + 1));
    p.set("CODIDEPEN", Decimal(21));
    p.set("CPFDEPEN", std::string(cpfs[i]));
  }
  for (int nr : {2, 3}) {
    Record& p = d.add(6);
    p.set("I6_1", "ESCOLA " + std::to_string(nr));
    p.set("I6_3", Decimal(1));
    p.set("I6_6", Decimal(nr));
    p.set("I6_4", Decimal(500));
  }
  Record& car = d.add(4);
  car.set("I7_0", Decimal(20));
  car.set("I7_2", std::string("CARRO DA BIA"));
  car.set("CPFDEP", std::string("39053344705"));
  Record& income = d.add(2);
  income.set("I1_1", std::string("D"));
  income.set("I1_11", std::string("N"));
  income.set("I1_8", std::string("39053344705"));
  income.set("I1_2", std::string("ESTAGIO"));
  income.set("I1_4", Decimal(3000));
  return d;
}

TEST_F(SectionEditor, DeletingADependantTakesWhatIsInHerNameAndRenumbers) {
  open(withDependants());
  ret.OPCIR_1 = 41;
  drv.keys({key::Down, key::Del});
  drv.keys({'S'});                   // her assets go now
  drv.keys({'S'});                   // and her income, all the same
  drv.keys({key::Enter, key::Esc});  // "Retirado da relação dos Dependentes"
  EXPECT_EQ(EDITA(3, 0, ret), SectionExit::Escaped);
  EXPECT_TRUE(shown("Ha bens declarados em seu nome que devem ser retirados."));
  EXPECT_TRUE(shown("Esse dependente tem Rend. P.Juridica, "));
  EXPECT_TRUE(shown("Retirado da relação dos Dependentes"));
  EXPECT_EQ(copyColumn(3, "NOMEDEPEN"), (std::vector<std::string>{"ANA FILHA", "CAIO"}));
  EXPECT_EQ(copyColumn(3, "NRODEPEN"), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(copyColumn(6, "I6_1"), std::vector<std::string>{"ESCOLA 3"});
  EXPECT_EQ(copyColumn(6, "I6_6"), std::vector<std::string>{"2"});
  EXPECT_EQ(copyColumn(4, "I7_2"), std::vector<std::string>{"BEM 1"});
  EXPECT_TRUE(copy(2).empty());
}

TEST_F(SectionEditor, AnsweringNoKeepsTheDependant) {
  open(withDependants());
  ret.OPCIR_1 = 41;
  drv.keys({key::Down, key::Del, 'N', 'N', key::Enter, key::Esc});
  EXPECT_EQ(EDITA(3, 0, ret), SectionExit::Escaped);
  EXPECT_TRUE(shown("Não foi excluido da relação dos dependentes"));
  EXPECT_EQ(copyColumn(3, "NOMEDEPEN").size(), 3u);
  EXPECT_EQ(copyColumn(4, "I7_2").size(), 2u);
  EXPECT_EQ(copyColumn(6, "I6_6"), (std::vector<std::string>{"2", "3"}));
}

TEST_F(SectionEditor, MonthlyBreakdownWritesTheMonthsAndTheTotal) {
  open(sampleReturn(kCpf, "ANA", 0, 1, 0));
  drv.keys({key::Right, key::alt('u')});  // the income column of the first row
  drv.type("1000");
  drv.keys({key::Enter});  // January, then February
  drv.type("234,56");
  drv.keys({key::Enter, key::Esc, key::Esc});
  EXPECT_EQ(EDITA(1, 0, ret), SectionExit::Escaped);
  nlohmann::json rows = copy(2);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["I1_401"], "1000.00");
  EXPECT_EQ(rows[0]["I1_402"], "234.56");
  EXPECT_EQ(rows[0]["I1_403"], "0.00");
  EXPECT_EQ(rows[0]["I1_4"], "1234.56");
  EXPECT_EQ(ret.IMP01.num("I13_01"), *Decimal::parse("1234.56")) << "the totals follow the cell";
}

}  // namespace
}  // namespace tx::entry::testing

namespace tx::entry::testing {
namespace {

TEST_F(SectionEditor, IncomeRowsTakeTheirKindAndInsertBeforeTheCurrentRow) {
  open(sampleReturn(kCpf, "ANA", 0, 1, 0));
  drv.keys({key::Down});  // the empty row after the last one
  drv.type("NOVA");
  drv.keys({key::Enter});
  drv.type("500");
  drv.keys({key::Enter});
  drv.keys({key::Ctrl | key::PgUp, key::Ins, 'S', key::Esc});
  EXPECT_EQ(EDITA(1, 0, ret), SectionExit::Escaped);
  EXPECT_EQ(copyColumn(2, "I1_2"), (std::vector<std::string>{"", "EMPRESA 1", "NOVA"}));
  EXPECT_EQ(copyColumn(2, "I1_1"), (std::vector<std::string>{"J", "J", "J"}));
  EXPECT_EQ(copyColumn(2, "I1_11"), (std::vector<std::string>{"S", "S", "S"}));
  EXPECT_EQ(copyColumn(2, "CPF"), (std::vector<std::string>{kCpf, kCpf, kCpf}));
  EXPECT_EQ(copyColumn(2, "I1_4"), (std::vector<std::string>{"0.00", "30001.00", "500.00"}));
  EXPECT_EQ(copyColumn(2, "I1_3"), (std::vector<std::string>{"", "11.222.333/0001-81", ""}));
  EXPECT_EQ(ret.IMP01.num("I13_01"), Decimal(30501));
}

TEST_F(SectionEditor, OrderingAssetsByGroupNumbersLinesAndItems) {
  ReturnData d = sampleReturn(kCpf, "ANA", 3, 0, 0);
  d.tables[4][0].set("GRPO", std::string("04"));
  d.tables[4][1].set("CODB", std::string("12"));
  d.tables[4][2].set("I7_1", Decimal(0));
  open(d);
  drv.keys({key::Right, key::Right, key::Right, key::Right, key::alt('o'), key::Esc});
  EXPECT_EQ(EDITA(5, 0, ret), SectionExit::Escaped);
  std::map<std::string, nlohmann::json> byName;
  for (const auto& r : copy(4)) byName[r.value("I7_2", "")] = r;
  EXPECT_EQ(byName["BEM 3"]["I7_0"], "10");
  EXPECT_EQ(byName["BEM 3"]["I7_1"], "0") << "an item 0 keeps 0";
  EXPECT_EQ(byName["BEM 2"]["I7_0"], "20");
  EXPECT_EQ(byName["BEM 2"]["I7_1"], "1");
  EXPECT_EQ(byName["BEM 1"]["I7_0"], "30");
  EXPECT_EQ(byName["BEM 1"]["I7_1"], "2");
}

}  // namespace
}  // namespace tx::entry::testing

namespace tx::entry::testing {
namespace {

TEST_F(SectionEditor, SavingFromAListKeepsEditingTheSavedCopies) {
  open(sampleReturn(kCpf, "ANA", 0, 0, 1));
  int saves = 0;
  screen::mainWindow().setKey(key::alt('w'), [&] {
    ++saves;
    Status st = SALVATUDO(ret, false, settings());  // the work copies are filled and opened again
    ASSERT_TRUE(st) << st.message;
  });
  drv.keys({key::Right, key::alt('w')});
  drv.type("11");
  drv.keys({key::Enter, key::Esc});
  EXPECT_EQ(EDITA(4, 0, ret), SectionExit::Escaped);
  screen::mainWindow().setKey(key::alt('w'), nullptr);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(copyColumn(6, "I6_3"), std::vector<std::string>{"11"})
      << "the code typed after the save";
  EXPECT_EQ(column(6, kCpf, "I6_3"), std::vector<std::string>{"10"})
      << "the save had the code before";
}

}  // namespace
}  // namespace tx::entry::testing

namespace tx::entry::testing {
namespace {

class LeaoLists : public SectionEditor {};

TEST_F(LeaoLists, TheSocialSecurityRowOfADependantAndDatedEntriesOfTheTitular) {
  const std::string dep = "39053344705";
  ReturnData data = sampleReturn(kCpf, "ANA", 0, 0, 0);
  Record& p = data.add(3);
  p.set("NRODEPEN", Decimal(1));
  p.set("NOMEDEPEN", std::string("FILHO"));
  p.set("CODIDEPEN", Decimal(21));
  p.set("CPFDEPEN", dep);
  open(data);
  // the dependant's social security: the row named after its source is there when the list opens
  ret.leaoPerson = dep;
  ret.leaoKind = "P";
  drv.keys({key::Right}).type("150").keys({key::Enter, key::Esc});
  EXPECT_EQ(EDITA(24, 22, ret), SectionExit::Escaped);
  EXPECT_TRUE(shown("Total INSS"));
  // the titular's dated receipts: a date of 1900 takes the base year; a wrong payer CPF is
  // only a warning there
  ret.leaoPerson.clear();
  ret.leaoKind = "F";
  drv.type("15031900").keys({key::Enter});
  drv.type("JOSE").keys({key::Enter});
  drv.type("800").keys({key::Enter});
  drv.type("11144477736").keys({key::Enter, key::Enter, key::Esc});
  EXPECT_EQ(EDITA(18, 21, ret), SectionExit::Escaped);
  std::vector<nlohmann::json> rows;
  for (const auto& r : copy(2)) rows.push_back(r);
  ASSERT_EQ(rows.size(), 2u) << nlohmann::json(rows).dump();
  EXPECT_EQ(rows[0]["I1_1"], "P");
  EXPECT_EQ(rows[0]["I1_11"], "N");
  EXPECT_EQ(rows[0]["I1_8"], dep);
  EXPECT_EQ(rows[0]["I1_2"], "INSS - Grps");
  EXPECT_EQ(rows[0]["I1_4"], "150.00");
  EXPECT_EQ(rows[1]["I1_1"], "F");
  EXPECT_EQ(rows[1]["I1_11"], "S");
  EXPECT_EQ(rows[1]["TIPOCR"], "C");
  EXPECT_EQ(rows[1]["DT_LC"], "20210315");
  EXPECT_EQ(rows[1]["I1_2"], "JOSE");
  EXPECT_EQ(rows[1]["I1_3"], "11144477736");
}

}  // namespace
}  // namespace tx::entry::testing

namespace tx::entry::testing {
namespace {

TEST_F(LeaoLists, AltOOrdersTheSourcesByTheColumnAndLeavesOtherRowsInPlace) {
  ReturnData data = sampleReturn(kCpf, "ANA", 0, 1, 0);  // one income from a company first
  for (const auto& [name, value] : {std::pair{"CARLOS", 300}, std::pair{"BETO", 100}, std::pair{"ALICE", 200}}) {
    Record& r = data.add(2);
    r.set("I1_1", std::string("F"));
    r.set("I1_11", std::string("S"));
    r.set("I1_2", std::string(name));
    r.set("I1_4", Decimal(value));
  }
  open(data);
  ret.leaoKind = "F";
  drv.keys({key::Right, Event(key::alt('o')), key::Esc});  // by the amount
  EXPECT_EQ(EDITA(17, 21, ret), SectionExit::Escaped);
  std::vector<std::string> names;
  for (const auto& r : copy(2)) names.push_back(r.value("I1_2", ""));
  EXPECT_EQ(names, (std::vector<std::string>{"EMPRESA 1", "BETO", "ALICE", "CARLOS"}));
}

TEST(CatalogueCodes, GroupAndCodeAsOneNumberAndBack) {
  struct Case {
    const char* group;
    const char* code;
    int number;
  } cases[] = {{"01", "11", 111}, {"1", "2", 102}, {"99", "01", 901}, {"08", "02", 802}, {"", "11", 0}, {"09", "11", 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(catalogueCode(c.group, c.code), c.number) << c.group << "/" << c.code;
    if (c.number == 0) continue;
    auto [g, k] = groupAndCodeOf(c.number);
    EXPECT_EQ(g, normaliseGroup(c.group)) << c.number;
    EXPECT_EQ(k, normaliseCode(c.code, g)) << c.number;
  }
  EXPECT_EQ(groupAndCodeOf(0).first, "");
  EXPECT_EQ(groupAndCodeOf(1000).first, "");
}

TEST_F(SectionEditor, AnAssetGoesToTheCatalogueAndComesBackAsANewRow) {
  open(sampleReturn(kCpf, "ANA", 2, 0, 0));
  drv.keys({key::Down, Event(key::CtrlJ)});               // "BEM 2" (01/11) into the catalogue
  drv.keys({Event(key::alt(key::F(5)))});                  // the catalogue
  drv.keys({Event(key::CtrlJ)});                           // its row taken
  drv.keys({key::Esc});
  EXPECT_EQ(EDITA(5, 0, ret), SectionExit::Escaped);
  EXPECT_TRUE(shown("Anote dados repetitivos"));
  nlohmann::json cat = dbfRecords(catalogueEntry(52)->path() + ".DBF");
  ASSERT_EQ(cat.size(), 1u) << cat.dump();
  EXPECT_EQ(cat[0]["DESCRICAO"], "BEM 2");
  EXPECT_EQ(cat[0]["CODIGO"], "111");
  nlohmann::json rows = copy(4);
  ASSERT_EQ(rows.size(), 3u) << rows.dump();
  EXPECT_EQ(rows[2]["I7_2"], "BEM 2");
  EXPECT_EQ(rows[2]["I7_1"], "3");
  EXPECT_EQ(rows[2]["I7_0"], "30");
  EXPECT_EQ(rows[2]["GRPO"], "01");
  EXPECT_EQ(rows[2]["CODB"], "11");
  EXPECT_EQ(rows[2]["CPF"], kCpf);
}

}  // namespace
}  // namespace tx::entry::testing
