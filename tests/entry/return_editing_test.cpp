// Opening a return into the work copies, saving it (intermediate and final), leaving it without
// saving, recovering it, the line numbering of assets and debts, and the editing time.
#include <algorithm>

#include "editing_fixture.h"
#include "tx/store/maintenance.h"

namespace tx::entry::testing {
namespace {

const std::string kCpf = "11144477735";
const std::string kOther = "52998224725";

class ReturnEditing : public EditingTest {};

TEST_F(ReturnEditing, OpeningCopiesTheReturnIntoTheWorkCopiesAndMarksItOpenHere) {
  store({sampleReturn(kCpf, "ANA", 3, 2, 1), sampleReturn(kOther, "BETO", 1, 1, 1)});
  OpenReturn r;
  ASSERT_TRUE(INIC_VAR(kCpf, false, false, r, {}));
  EXPECT_EQ(r.IMP09.str("NOMECONTR"), "ANA");
  EXPECT_EQ(r.IMP09.str("NUSUAT"), "05");
  // only this taxpayer's records, in the copies of their tables, ordered by line
  std::vector<std::string> lines;
  Table* assets = workAreas().table(workArea(4));
  ASSERT_NE(assets, nullptr);
  for (assets->goTop(); !assets->eof(); assets->skip()) lines.push_back(assets->num("I7_0").toString(0));
  EXPECT_EQ(lines, (std::vector<std::string>{"10", "20", "30"}));
  EXPECT_EQ(currentReturn(r).records(2).size(), 2u);
  EXPECT_EQ(rec.messageLines.front(), "Reprocessando....");
  // the register says where the return is open
  EXPECT_EQ(column(9, kCpf, "NUSUAT"), std::vector<std::string>{"05"});
  EXPECT_EQ(column(9, kOther, "NUSUAT"), std::vector<std::string>{""});
  closeWorkCopies();
}

TEST_F(ReturnEditing, IntermediateSaveWritesTheReturnAndKeepsItOpen) {
  store({sampleReturn(kCpf, "ANA", 2, 1, 0), sampleReturn(kOther, "BETO", 2, 1, 0)});
  OpenReturn r;
  ASSERT_TRUE(INIC_VAR(kCpf, false, false, r, {}));
  addToCopy(4, kCpf, {{"I7_0", Decimal(15)}, {"I7_2", std::string("CARRO")}, {"I7_4", Decimal(5000)}});
  ASSERT_TRUE(SALVATUDO(r, false, settings()));
  // inserted between the first two, numbered again in tens
  EXPECT_EQ(column(4, kCpf, "I7_2"), (std::vector<std::string>{"BEM 1", "CARRO", "BEM 2"}));
  EXPECT_EQ(column(4, kCpf, "I7_0"), (std::vector<std::string>{"10", "20", "30"}));
  EXPECT_EQ(column(9, kCpf, "NUSUAT"), std::vector<std::string>{"05"});
  EXPECT_EQ(column(4, kOther, "I7_2"), (std::vector<std::string>{"BEM 1", "BEM 2"}));
  // the totals follow the new asset
  EXPECT_EQ(column(1, kCpf, "I13_40").at(0), r.IMP01.num("I13_40").toString(2));
  EXPECT_EQ(r.IMP01.num("I13_40"), Decimal(8000));
  // still open: the copies hold what was saved, and a further edit saves again
  addToCopy(4, kCpf, {{"I7_0", Decimal(31)}, {"I7_2", std::string("MOTO")}});
  ASSERT_TRUE(SALVATUDO(r, false, settings()));
  EXPECT_EQ(column(4, kCpf, "I7_2"), (std::vector<std::string>{"BEM 1", "CARRO", "BEM 2", "MOTO"}));
  closeWorkCopies();
}

TEST_F(ReturnEditing, FinalSaveFreesTheReturnAndLogsTheEditingTime) {
  store({sampleReturn(kCpf, "ANA")});
  OpenReturn r;
  ASSERT_TRUE(INIC_VAR(kCpf, false, false, r, {}));
  setClock(std::make_shared<FixedClock>(*Date::ymd(2022, 3, 15), 9 * 3600 + 125));
  addToCopy(2, kCpf, {{"I1_1", std::string("J")}, {"I1_11", std::string("S")}, {"I1_2", std::string("OUTRA")},
                      {"I1_4", Decimal(1000)}});
  ASSERT_TRUE(SALVATUDO(r, true, settings()));
  EXPECT_EQ(column(9, kCpf, "NUSUAT"), std::vector<std::string>{""});
  EXPECT_EQ(column(9, kCpf, "TEM_USO"), std::vector<std::string>{"125"});
  EXPECT_EQ(column(2, kCpf, "I1_2"), (std::vector<std::string>{"EMPRESA 1", "OUTRA"}));
  EXPECT_EQ(workAreas().table(workArea(2)), nullptr);  // the copies are closed
  auto log = dbfRecords(prog + "USOLOG.DBF");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].value("NOMEAG", ""), "MARIA");
  EXPECT_EQ(log[0].value("CPF", ""), kCpf);
  EXPECT_EQ(log[0].value("INIUSO", ""), "09:00:00");
  EXPECT_EQ(log[0].value("FIMUSO", ""), "09:02:05");
  EXPECT_EQ(log[0].value("TEMUSO", ""), "00:02:05");
}

TEST_F(ReturnEditing, LeavingWithoutSavingLeavesEveryTableAsItWas) {
  store({sampleReturn(kCpf, "ANA", 3, 2, 2), sampleReturn(kOther, "BETO")});
  workAreas().closeAll();
  std::vector<std::string> before;
  for (int n = 1; n <= 21; ++n) before.push_back(fileBytes(table(n)));
  OpenReturn r;
  ASSERT_TRUE(INIC_VAR(kCpf, false, false, r, {}));
  addToCopy(4, kCpf, {{"I7_0", Decimal(5)}, {"I7_2", std::string("NÃO SALVAR")}});
  r.IMP09.set("NOMECONTR", std::string("OUTRO NOME"));
  leaveWithoutSaving(r);
  workAreas().closeAll();
  for (int n = 1; n <= 21; ++n) {
    std::string now = fileBytes(table(n)), was = before[n - 1];
    if (n == 9) {
      // the register was marked open and cleared again: its records are as they were (the
      // header's change counter, bytes 12-31, moved on)
      ASSERT_EQ(now.size(), was.size());
      for (size_t i = 12; i < 32; ++i) now[i] = was[i];
    }
    EXPECT_TRUE(now == was) << "IMP" << n << " changed";
  }
}

TEST_F(ReturnEditing, RecoveryRestoresEveryValueTheWorkCopiesKept) {
  store({sampleReturn(kCpf, "ANA", 2, 1, 1)});
  {
    OpenReturn r;
    ASSERT_TRUE(INIC_VAR(kCpf, false, false, r, {}));
    addToCopy(4, kCpf, {{"I7_0", Decimal(25)}, {"I7_2", std::string("APARTAMENTO")}, {"I7_4", Decimal(90000)}});
    r.IMP09.set("NOMECONTR", std::string("ANA MARIA"));
    ASSERT_TRUE(writeRecordVariables(r));
    workAreas().closeAll();  // the program ended without saving
  }
  EXPECT_EQ(column(4, kCpf, "I7_2"), (std::vector<std::string>{"BEM 1", "BEM 2"}));
  ASSERT_TRUE(workCopiesAwaitRecovery({}));
  OpenReturn again;
  ASSERT_TRUE(INIC_VAR(kCpf, true, false, again, {}));
  EXPECT_TRUE(again.recovered);
  EXPECT_EQ(again.IMP09.str("NOMECONTR"), "ANA MARIA");
  ASSERT_TRUE(SALVATUDO(again, true, settings()));
  EXPECT_EQ(column(4, kCpf, "I7_2"), (std::vector<std::string>{"BEM 1", "BEM 2", "APARTAMENTO"}));
  EXPECT_EQ(column(9, kCpf, "NOMECONTR"), std::vector<std::string>{"ANA MARIA"});
  EXPECT_FALSE(workCopiesAwaitRecovery({}));
}

TEST_F(ReturnEditing, RecoveringAnotherTaxpayersCopiesIsRefused) {
  store({sampleReturn(kCpf, "ANA"), sampleReturn(kOther, "BETO")});
  OpenReturn r;
  ASSERT_TRUE(INIC_VAR(kCpf, false, false, r, {}));
  workAreas().closeAll();
  OpenReturn other;
  Status s = INIC_VAR(kOther, true, false, other, {});
  EXPECT_FALSE(s);
  EXPECT_EQ(workAreas().table(workArea(4)), nullptr);
}

TEST_F(ReturnEditing, ARejectedSaveKeepsTheWorkCopiesForTheNextAttempt) {
  store({sampleReturn(kCpf, "ANA")});
  OpenReturn r;
  ASSERT_TRUE(INIC_VAR(kCpf, false, false, r, {}));
  addToCopy(4, kCpf, {{"I7_0", Decimal(30)}, {"I7_2", std::string("TERRENO")}});
  r.IMP09.set("ESTATUS", Decimal(100));  // does not fit N(2): the return is refused whole
  Status s = SALVATUDO(r, true, settings());
  EXPECT_FALSE(s);
  EXPECT_NE(s.message.find("ESTATUS"), std::string::npos) << s.message;
  EXPECT_EQ(column(4, kCpf, "I7_2"), (std::vector<std::string>{"BEM 1", "BEM 2"}));
  r.IMP09.set("ESTATUS", Decimal(3));
  ASSERT_TRUE(SALVATUDO(r, true, settings()));
  EXPECT_EQ(column(4, kCpf, "I7_2"), (std::vector<std::string>{"BEM 1", "BEM 2", "TERRENO"}));
}

TEST_F(ReturnEditing, TheSaveKeepsOneRuralRecordPerCountryOfTheActivity) {
  struct Case {
    const char* rural;
    const char* abroad;
    bool brazilThere;  // a Brazil record with a receipt stored before
    std::vector<std::string> countries;
  } cases[] = {
      {"N", "N", false, {}},
      {"S", "N", false, {"S"}},
      {"S", "S", false, {"S", "N"}},
      {"S", "S", true, {"S", "N"}},
  };
  for (const auto& c : cases) {
    ReturnData d = sampleReturn(kCpf, "ANA", 0, 0, 0);
    d.single(9)->set("TEMRURAL", std::string(c.rural));
    d.single(9)->set("ZEB_EXTER", std::string(c.abroad));
    if (c.brazilThere) {
      Record& r15 = d.add(15);
      r15.set("ATV_BRASIL", std::string("S"));
      r15.set("I3_01OR", Decimal(700));
    }
    store({d});
    OpenReturn r;
    ASSERT_TRUE(INIC_VAR(kCpf, false, false, r, {}));
    ASSERT_TRUE(SALVATUDO(r, true, settings()));
    EXPECT_EQ(column(15, kCpf, "ATV_BRASIL"), c.countries) << c.rural << c.abroad << c.brazilThere;
    if (c.brazilThere) { EXPECT_EQ(column(15, kCpf, "I3_01OR").at(0), "700.00"); }
    if (!c.countries.empty()) { EXPECT_EQ(column(15, kCpf, "OPT_20").back(), "N"); }
  }
}

// ---- pure parts ----------------------------------------------------------------------------

TEST(EditingTime, CountsAcrossMidnightWithTheWrap) {
  EXPECT_EQ(editingSeconds(0, 9 * 3600, 9 * 3600 + 125), 125);
  EXPECT_EQ(editingSeconds(100, 36000, 36010), 110);
  EXPECT_EQ(editingSeconds(0, 86000, 100), 100 - 86000 + 86399);
  EXPECT_EQ(clockText(3725), "01:02:05");
}

TEST(StatusProtection, OnlyTheConfiguredNonZeroStatusProtects) {
  Record reg(layoutFor(9));
  reg.set("ESTATUS", Decimal(7));
  EXPECT_TRUE(statusProtected(reg, 7));
  EXPECT_FALSE(statusProtected(reg, 6));
  reg.set("ESTATUS", Decimal(0));
  EXPECT_FALSE(statusProtected(reg, 0));
}

}  // namespace
}  // namespace tx::entry::testing
