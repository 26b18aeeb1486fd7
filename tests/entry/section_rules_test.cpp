// The rules of the record lists: cell checks and their messages, numbering, insertion, the
// deletion cascade of a person and the monthly breakdown.
#include "tx/entry/section_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "tx/entry/section_columns.h"
#include "tx/store/layouts.h"
#include "tx/store/text.h"

namespace tx::entry {
namespace {

Decimal D(const char* s) {
  return *Decimal::parse(s);
}

Record rec(int table, std::initializer_list<std::pair<const char*, Value>> values) {
  Record r(layoutFor(table));
  for (auto& [f, v] : values) EXPECT_TRUE(r.set(f, v)) << f;
  return r;
}

TEST(SectionRules, GroupAndCodeAreStoredAsTwoDigitsOrBlank) {
  struct Case {
    const char* typed;
    const char* stored;
  } cases[] = {{"1", "01"},  {"01", "01"}, {"8", "08"}, {"9", ""},
               {"99", "99"}, {"0", ""},    {"12", ""},  {"x", ""}};
  for (const Case& c : cases) EXPECT_EQ(normaliseGroup(c.typed), c.stored) << c.typed;
  EXPECT_EQ(normaliseCode("1", "01"), "01");
  EXPECT_EQ(normaliseCode("11", "99"), "11");
  EXPECT_EQ(normaliseCode("1", ""), "") << "a code without a valid group is stored blank";
  EXPECT_EQ(normaliseCode("1", "09"), "");
}

TEST(SectionRules, GroupAndCodeColumnsRefuseWithTheirMessages) {
  CellCheck g = checkGroup("9");
  EXPECT_FALSE(g.ok);
  EXPECT_EQ(g.message, std::vector<std::string>{"Grupo não existe. Confira!"});
  EXPECT_TRUE(checkGroup("2").ok);
  EXPECT_EQ(std::get<std::string>(checkGroup("2").value), "02");
  EXPECT_EQ(checkCodeGroup("").message,
            std::vector<std::string>{"Preencha antes o Grupo na coluna anterior!"});
  EXPECT_EQ(checkCodeGroup("12").message,
            std::vector<std::string>{"Corrija antes o Grupo na coluna anterior!"});
  EXPECT_TRUE(checkCodeGroup("07").ok);
}

TEST(SectionRules, AlimonyCodesNeedARecipient) {
  struct Case {
    int code;
    bool recipients;
    bool ok;
    int kept;
  } cases[] = {{30, false, true, 0},
               {34, false, true, 0},
               {30, true, true, 30},
               {29, false, true, 29},
               {35, false, true, 35}};
  for (const Case& c : cases) {
    CellCheck r = checkPaymentCode(c.code, c.recipients);
    EXPECT_EQ(r.ok, c.ok) << c.code;
    EXPECT_EQ(std::get<Decimal>(r.value), Decimal(c.kept)) << c.code;
    if (c.kept != c.code) {
      EXPECT_EQ(r.message, std::vector<std::string>{
                               "Para lançar a pensão precisa antes cadastrar o alimentando"});
    }
  }
}

TEST(SectionRules, PaymentsAbroadTakeNoDocumentOthersAreChecked) {
  for (int code : {2, 15, 17, 20, 22}) {
    CellCheck r = checkPaymentDocument(code, "11144477735");
    EXPECT_TRUE(r.ok) << code;
    EXPECT_EQ(std::get<std::string>(r.value), "") << code;
    EXPECT_EQ(r.message, std::vector<std::string>{"Nao colocar CPF ou CNPJ em despesa no exterior"})
        << code;
  }
  CellCheck good = checkPaymentDocument(10, "11144477735");
  EXPECT_TRUE(good.ok);
  EXPECT_EQ(std::get<std::string>(good.value).substr(0, 14), "111.444.777-35");
  CellCheck bad = checkPaymentDocument(10, "11144477736");
  EXPECT_FALSE(bad.ok);
  EXPECT_FALSE(bad.message.empty());
}

TEST(SectionRules, PaymentNumberNamesAPersonOfTheRightList) {
  std::vector<PersonRow> persons = {
      {1, 21, "ANA", "11144477735"}, {2, 99, "BIA", "52998224725"}, {3, 98, "CAIO", "39053344705"}};
  DependantNumberCheck alimony = CONF_DEP(2, 30, persons);
  EXPECT_TRUE(alimony.ok);
  EXPECT_TRUE(alimony.fillPayee);
  EXPECT_EQ(alimony.name, "BIA");
  EXPECT_EQ(alimony.cpf.substr(0, 14), "529.982.247-25");
  DependantNumberCheck wrongPlace = CONF_DEP(2, 31, persons);
  EXPECT_FALSE(wrongPlace.ok);
  EXPECT_EQ(wrongPlace.message,
            (std::vector<std::string>{"Não existe alimentando no exterior com esse número.",
                                      "ou o código 31 não está correto!"}));
  EXPECT_TRUE(CONF_DEP(3, 31, persons).ok);
  EXPECT_TRUE(CONF_DEP(1, 10, persons).ok);
  EXPECT_EQ(CONF_DEP(7, 10, persons).message,
            std::vector<std::string>{"Não existe dependente ou alimentando com esse número."});
  EXPECT_TRUE(CONF_DEP(7, 40, persons).ok) << "codes 39 ... 97 take no person";
  EXPECT_TRUE(CONF_DEP(7, 10, {}).ok) << "no persons at all: nothing to check";
}

TEST(SectionRules, DependantIncomeCpfMustBeADependant) {
  std::vector<PersonRow> persons = {{1, 21, "ANA", "11144477735"}, {2, 99, "BIA", "52998224725"}};
  EXPECT_TRUE(VE_RELDEP("111.444.777-35", 1, persons).ok);
  CellCheck r = VE_RELDEP("52998224725", 1, persons);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message,
            std::vector<std::string>{"CPF digitado não consta na relação dos dependentes"});
  EXPECT_TRUE(VE_RELDEP("52998224725", 2, persons).ok);
  EXPECT_EQ(VE_RELDEP("11144477735", 2, persons).message,
            std::vector<std::string>{"CPF digitado não consta na relação dos alimentandos"});
}

TEST(SectionRules, SmallColumnChecks) {
  struct Case {
    const char* name;
    CellCheck got;
    bool ok;
    Value value;
    size_t messageLines;
  } cases[] = {
      {"JA_FEZ P", TES_JAFEZ("P"), true, std::string("P"), 0},
      {"JA_FEZ X", TES_JAFEZ("X"), true, std::string(), 4},
      {"Ext S", TES_PAIS_abroad("S"), true, std::string("S"), 1},
      {"Ext N", TES_PAIS_abroad("N"), true, std::string(), 2},
      {"percent 100", heirPercent(Decimal(100)), true, Decimal(100), 0},
      {"percent 100.01", heirPercent(D("100.01")), false, D("100.01"), 1},
      {"recipient 98", recipientCode(98), true, Decimal(98), 0},
      {"recipient 5", recipientCode(5), true, Decimal(99), 2},
      {"whose D", recipientWhose("D"), true, std::string("D"), 0},
      {"whose X", recipientWhose("X"), true, std::string("T"), 1},
      {"mora N", livesWithTitular("N"), true, std::string("N"), 0},
      {"mora X", livesWithTitular("X"), true, std::string("S"), 1},
      {"month 3", rraMonth("3"), true, std::string("03"), 0},
      {"month empty", rraMonth(""), true, std::string("01"), 1},
      {"month 13", rraMonth("13"), true, std::string("01"), 1},
      {"day 29 Feb", CONF_DIA(29, 2), true, Decimal(29), 0},
      {"day 30 Feb", CONF_DIA(30, 2), false, Decimal(30), 1},
      {"day 31 Apr", CONF_DIA(31, 4), false, Decimal(31), 1},
      {"day 31 Aug", CONF_DIA(31, 8), true, Decimal(31), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.got.ok, c.ok) << c.name;
    EXPECT_EQ(c.got.value, c.value) << c.name;
    EXPECT_EQ(c.got.message.size(), c.messageLines) << c.name;
  }
  EXPECT_EQ(heirPercent(D("101")).message,
            std::vector<std::string>{"O percentual não pode ser maior que 100%"});
  EXPECT_EQ(rraMonth("0").message, std::vector<std::string>{"O mes deve ser de 01 ate 12"});
  EXPECT_EQ(rraMonth(" ").message,
            std::vector<std::string>{"Deve ser informado o mês do recebimento!"});
}

TEST(SectionRules, WarningsOfIllnessAndDependantAge) {
  Record illness = rec(2, {{"I1_18", Decimal(100)}});
  EXPECT_EQ(AVI_MOL("I1_4", Decimal(5), illness).size(), 4u);
  EXPECT_EQ(AVI_MOL("I1_4", Decimal(5), illness)[0],
            "ATENÇÃO! Já existe nessa linha valor na aposentadoria por moléstia grave");
  EXPECT_TRUE(AVI_MOL("I1_4", Decimal(5), rec(2, {})).empty());
  EXPECT_EQ(AVI_MOL("I1_18", Decimal(5), rec(2, {{"I1_4", Decimal(1)}}))[1],
            "Lance o valor da moléstia grave em uma nova linha separada desse rendimento.");
  struct Case {
    int code, year;
    size_t lines;
  } cases[] = {{21, 2000, 0}, {21, 1998, 4}, {24, 1990, 4}, {22, 2001, 2},
               {22, 1997, 0}, {25, 1995, 1}, {11, 1950, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(TES_MES(c.code, *Date::ymd(c.year, 6, 1), 2021).size(), c.lines)
        << c.code << " " << c.year;
}

TEST(SectionRules, IncomeRowDeletionCountsItsAmounts) {
  Record row = rec(2, {{"I1_1", std::string("J")},
                       {"I1_4", Decimal(1000)},
                       {"I1_5", Decimal(10)},
                       {"I1_39", Decimal(1)},
                       {"I1_9", Decimal(-5)}});
  EXPECT_EQ(incomeEntries(row), 3);
  EXPECT_EQ(incomeDeleteQuestion(row),
            (std::vector<std::string>{"Essa linha contem  3 lançamentos",
                                      "Confirma a Exclusão dessa linha?"}));
  EXPECT_EQ(incomeDeleteQuestion(rec(2, {{"I1_2", std::string("X")}})),
            std::vector<std::string>{"Confirma a Exclusão dessa linha?"});
}

TEST(SectionRules, InsertingAfterALineShiftsTheLaterOnes) {
  struct Case {
    std::vector<int> lines;
    size_t current;
    int newLine;
    std::vector<int> after;
  } cases[] = {
      {{10, 20, 30, 40, 50}, 2, 31, {10, 20, 30, 31, 41, 51}},
      {{10, 20, 30}, 2, 31, {10, 20, 30, 31}},
      {{10, 11, 20}, 0, 11, {10, 11, 21, 31}},
      // Near the top of the N(4) field the list is numbered anew instead of passing 9999.
      {{9980, 9990, 9995}, 0, 20, {10, 20, 30, 40}},
  };
  for (auto& c : cases) {
    std::vector<int> lines = c.lines;
    EXPECT_EQ(insertAfterLine(lines, c.current), c.newLine);
    EXPECT_EQ(lines, c.after);
  }
}

TEST(SectionRules, LinesStayUniqueWithAThousandRows) {
  std::vector<int> lines(1200);
  numberLinesAnew(lines);
  std::set<int> seen(lines.begin(), lines.end());
  EXPECT_EQ(seen.size(), lines.size());
  EXPECT_EQ(lines.back(), 1200);
  std::vector<int> small(999);
  numberLinesAnew(small);
  EXPECT_EQ(small.back(), 9990);
  EXPECT_EQ(small[1] - small[0], 10);
  std::vector<int> thousand(1000);
  numberLinesAnew(thousand);
  EXPECT_EQ(thousand.back(), 1000) << "1000 x 10 does not fit: 1, 2, 3 ...";
  EXPECT_EQ(newLineNumber(5, 40), 50);
  EXPECT_EQ(newLineNumber(1000, 9990), 9991) << "record 1000 x 10 does not fit in N(4)";
}

TEST(SectionRules, RenumberingItemsAndLinesAfterTheCurrentRow) {
  std::vector<int> items = {1, 5, 0, 9, 2};
  EXPECT_TRUE(renumberItems(items, 1).ok);
  EXPECT_EQ(items, (std::vector<int>{1, 5, 0, 6, 7}));
  std::vector<int> zero = {0, 3};
  CellCheck r = renumberItems(zero, 0);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, std::vector<std::string>{
                           "Só é possível reorganizar a partir de um item diferente de Zero"});
  EXPECT_EQ(zero, (std::vector<int>{0, 3}));
  std::vector<int> lines = {10, 31, 0, 44};
  renumberLinesAfter(lines, 1);
  EXPECT_EQ(lines, (std::vector<int>{10, 31, 0, 41}));
}

TEST(SectionRules, OrderingByGroupRenumbersLinesAndItems) {
  std::vector<NumberedRow> rows = {
      {"0401", 10, 1, 0}, {"0101", 20, 2, 1}, {"0211", 30, 0, 2}, {"0101", 40, 4, 3}};
  orderByGroupAndCode(rows);
  std::vector<size_t> order;
  std::vector<int> lines, items;
  for (auto& r : rows) {
    order.push_back(r.record);
    lines.push_back(r.line);
    items.push_back(r.item);
  }
  EXPECT_EQ(order, (std::vector<size_t>{1, 3, 2, 0}));
  EXPECT_EQ(lines, (std::vector<int>{10, 20, 30, 40}));
  EXPECT_EQ(items, (std::vector<int>{1, 2, 0, 3})) << "an item 0 keeps 0";
}

TEST(SectionRules, InsertBeforeMovesRowsOnAndBlanksTheCurrentPlace) {
  std::vector<Record> rows = {rec(2, {{"CPF", std::string("1")},
                                      {"I1_1", std::string("J")},
                                      {"I1_11", std::string("S")},
                                      {"I1_2", std::string("A")},
                                      {"I1_4", Decimal(1)}}),
                              rec(2, {{"CPF", std::string("1")},
                                      {"I1_1", std::string("J")},
                                      {"I1_11", std::string("S")},
                                      {"I1_2", std::string("B")},
                                      {"I1_4", Decimal(2)}}),
                              rec(2, {{"CPF", std::string("1")},
                                      {"I1_1", std::string("D")},
                                      {"I1_11", std::string("N")},
                                      {"I1_2", std::string("C")}})};
  insertBefore(rows, 1, true);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].str("I1_2"), "A");
  EXPECT_EQ(rows[1].str("I1_2"), "");
  EXPECT_EQ(rows[1].num("I1_4"), Decimal());
  EXPECT_EQ(rows[1].str("I1_1"), "J");
  EXPECT_EQ(rows[1].str("I1_11"), "S");
  EXPECT_EQ(rows[1].str("CPF"), "1");
  EXPECT_EQ(rows[2].str("I1_2"), "B");
  EXPECT_EQ(rows[3].str("I1_2"), "C");

  std::vector<Record> notes = {
      rec(11, {{"OBSERV", std::string("erro")}, {"CODERR", Decimal(7)}, {"PAGINA", Decimal(3)}})};
  insertBefore(notes, 0, false);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].str("OBSERV"), "");
  EXPECT_EQ(notes[0].num("CODERR"), Decimal());
  EXPECT_EQ(notes[0].num("PAGINA"), Decimal());
  EXPECT_EQ(notes[1].str("OBSERV"), "erro");
}

// A return with three dependants, payments for two of them, and things in the second's name.
ReturnData threeDependants() {
  ReturnData d;
  d.cpf = "11144477735";
  d.tables[3] = {rec(3, {{"NOMEDEPEN", std::string("ANA")},
                         {"NRODEPEN", Decimal(1)},
                         {"CODIDEPEN", Decimal(21)},
                         {"CPFDEPEN", std::string("52998224725")}}),
                 rec(3, {{"NOMEDEPEN", std::string("BIA")},
                         {"NRODEPEN", Decimal(2)},
                         {"CODIDEPEN", Decimal(21)},
                         {"CPFDEPEN", std::string("39053344705")}}),
                 rec(3, {{"NOMEDEPEN", std::string("CAIO")},
                         {"NRODEPEN", Decimal(3)},
                         {"CODIDEPEN", Decimal(22)},
                         {"CPFDEPEN", std::string("71428793860")}})};
  d.tables[6] = {
      rec(6, {{"I6_1", std::string("ESCOLA B")}, {"I6_3", Decimal(1)}, {"I6_6", Decimal(2)}}),
      rec(6, {{"I6_1", std::string("ESCOLA C")}, {"I6_3", Decimal(1)}, {"I6_6", Decimal(3)}}),
      rec(6, {{"I6_1", std::string("MEDICO")}, {"I6_3", Decimal(10)}, {"I6_6", Decimal(0)}})};
  d.tables[4] = {
      rec(4, {{"I7_2", std::string("CARRO DE BIA")}, {"CPFDEP", std::string("39053344705")}}),
      rec(4, {{"I7_2", std::string("CASA")}})};
  d.tables[2] = {
      rec(2, {{"I1_1", std::string("D")},
              {"I1_8", std::string("39053344705")},
              {"I1_4", Decimal(500)}}),
      rec(2,
          {{"I1_1", std::string("D")}, {"I1_8", std::string("39053344705")}, {"I1_9", Decimal(5)}}),
      rec(2, {{"I1_1", std::string("J")}, {"I1_4", Decimal(900)}})};
  d.tables[7] = {rec(7, {{"CPFALIEN", std::string("39053344705")}, {"BEM_NRO", Decimal(4)}})};
  d.tables[8] = {rec(8, {{"BEM_NRO", Decimal(4)}}), rec(8, {{"BEM_NRO", Decimal(5)}})};
  d.tables[12] = {rec(12, {{"CPFdepen", std::string("39053344705")}})};
  return d;
}

TEST(SectionRules, FindingsOfAPersonInOrder) {
  ReturnData d = threeDependants();
  PersonFindings f = declaredFor(d, "39053344705");
  EXPECT_TRUE(f.assets);
  EXPECT_EQ(f.others, (std::vector<std::string>{"Rend. P.Juridica, ", "Rend. P.Fisica, ",
                                                "Rend. Isentos, ", "Ganho Capital, "}));
  EXPECT_EQ(othersQuestion(f)[0],
            "Esse dependente tem Rend. P.Juridica, Rend. P.Fisica, Rend. Isentos, Ganho Capital, ");
  PersonFindings none = declaredFor(d, "52998224725");
  EXPECT_FALSE(none.assets);
  EXPECT_TRUE(none.others.empty());
}

TEST(SectionRules, DeletingTheSecondOfThreeDependants) {
  ReturnData d = threeDependants();
  removeAssetsOf(d, "39053344705");
  removeDeclaredOf(d, "39053344705");
  removePerson(d, 1);
  ASSERT_EQ(d.records(3).size(), 2u);
  EXPECT_EQ(d.records(3)[1].str("NOMEDEPEN"), "CAIO");
  EXPECT_EQ(d.records(3)[1].num("NRODEPEN"), Decimal(2)) << "the third is numbered 2";
  ASSERT_EQ(d.records(6).size(), 2u) << "the payment of dependant 2 is deleted";
  EXPECT_EQ(d.records(6)[0].str("I6_1"), "ESCOLA C");
  EXPECT_EQ(d.records(6)[0].num("I6_6"), Decimal(2)) << "the third's payments move from Nr 3 to 2";
  EXPECT_EQ(d.records(6)[1].num("I6_6"), Decimal(0));
  ASSERT_EQ(d.records(4).size(), 1u);
  EXPECT_EQ(d.records(4)[0].str("I7_2"), "CASA");
  ASSERT_EQ(d.records(2).size(), 1u);
  EXPECT_EQ(d.records(2)[0].str("I1_1"), "J");
  EXPECT_TRUE(d.records(7).empty());
  ASSERT_EQ(d.records(8).size(), 1u) << "the gain's cost rows go with it";
  EXPECT_EQ(d.records(8)[0].num("BEM_NRO"), Decimal(5));
  EXPECT_TRUE(d.records(12).empty());
}

TEST(SectionRules, DeletionMessagesNameTheList) {
  EXPECT_EQ(confirmQuestion("ANA", 21),
            (std::vector<std::string>{"Confirma a retirada do Dependentes", "ANA"}));
  EXPECT_EQ(removedNotice("BIA", 99, true),
            (std::vector<std::string>{"BIA", "Retirado da relação dos Alimentandos",
                                      "mas, nao os bens em seu nome."}));
  EXPECT_EQ(removedNotice("C", 100, false),
            (std::vector<std::string>{"C", "Retirado da relação dos Herdeiros"}));
  EXPECT_EQ(keptNotice("ANA", true)[1], "Não foi excluido, mas os bens em seu nome sim.");
  EXPECT_EQ(keptNotice("ANA", false)[1], "Não foi excluido da relação dos dependentes");
}

TEST(SectionRules, MonthlyBreakdownOfAFinalReturnStopsAtThePartition) {
  const tax::Edition& e = tax::edition2022();
  MonthLimit lim = monthLimit(true, *Date::ymd(2021, 5, 14));
  EXPECT_EQ(lim.lastMonth, 5);
  ASSERT_EQ(lim.notice.size(), 5u);
  EXPECT_EQ(lim.notice[1], "ou pagamentos é o mês 5 - Maio");
  std::array<Decimal, 12> months;
  months.fill(Decimal(1000));
  MonthlyBreakdown b = monthlyBreakdown(months, lim.lastMonth, false, e);
  for (int m = 6; m <= 12; ++m) EXPECT_EQ(b.rows[size_t(m - 1)].value, Decimal()) << m;
  EXPECT_EQ(b.rows[12].value, Decimal(5000)) << "the cell receives the January-May total";
  EXPECT_EQ(b.rows[12].label, "Totais");
  EXPECT_FALSE(setMonthValue(b, 6, Decimal(10), e)) << "months after the limit take nothing";
  EXPECT_EQ(monthLimit(false, *Date::ymd(2021, 5, 14)).lastMonth, 12);
  EXPECT_TRUE(monthLimit(true, *Date::ymd(2021, 12, 2)).notice.empty());
}

TEST(SectionRules, MonthlyBreakdownRoundsDollarsAndSharesDownToCents) {
  const tax::Edition& e = tax::edition2022();
  std::array<Decimal, 12> months{};
  MonthlyBreakdown b = monthlyBreakdown(months, 12, false, e);
  ASSERT_TRUE(setMonthValue(b, 1, Decimal(100), e));
  EXPECT_EQ(b.rows[0].second, D("24.42")) << "100 / 4.0943 = 24.4242... cut to cents";
  ASSERT_TRUE(setMonthDollars(b, 2, D("10.01"), e));
  EXPECT_EQ(b.rows[1].value, D("41.65")) << "10.01 x 4.1616 = 41.657616 cut to cents";
  EXPECT_EQ(b.rows[12].value, D("141.65"));
  EXPECT_EQ(b.rows[12].second, D("34.43"));
  MonthlyBreakdown share = monthlyBreakdown(months, 12, true, e);
  ASSERT_TRUE(setMonthValue(share, 3, D("1100"), e));
  EXPECT_EQ(share.rows[2].second, D("345.71")) << "1100 x 0.314286 = 345.7146";
  EXPECT_FALSE(setMonthDollars(share, 3, Decimal(1), e))
      << "the employer share is for display only";
}

TEST(SectionColumns, SectionsKeepTheirColumnsAndHeadings) {
  auto s1 = sectionDef(1);
  ASSERT_TRUE(s1);
  EXPECT_EQ(s1->N_CAM, 30);
  EXPECT_EQ(s1->columns.size(), 30u);
  EXPECT_EQ(s1->column("I1_3"), 7);
  EXPECT_EQ(s1->column("I1_17"), 12);
  EXPECT_EQ(s1->column("I1_18"), 13);
  EXPECT_EQ(s1->footers.back(), "Coluna 30");
  SectionContext departure;
  departure.departure = true;
  EXPECT_EQ(sectionDef(1, 0, departure)->N_CAM, 31);
  auto s2 = sectionDef(2);
  EXPECT_EQ(s2->column("I1_8"), 1);
  EXPECT_EQ(s2->column("I1_3"), 8);
  EXPECT_EQ(s2->N_CAM, 31);
  auto deps = sectionDef(3, 41);
  EXPECT_EQ(deps->column("CODIDEPEN"), 3);
  EXPECT_EQ(deps->frozen, 1);
  EXPECT_EQ(deps->ULT_POS, 7);
  auto pay = sectionDef(4);
  EXPECT_EQ(pay->column("I6_3"), 2);
  EXPECT_EQ(pay->column("I6_2"), 4);
  EXPECT_EQ(pay->ULT_POS, 6);
  auto assets = sectionDef(5);
  EXPECT_EQ(assets->columns[2].heading, "Em 31/12/2020");
  EXPECT_EQ(assets->columns[3].heading, "Em 31/12/2021");
  EXPECT_EQ(assets->N_CAM, 12);
  SectionContext fin;
  fin.finalReturn = true;
  EXPECT_EQ(sectionDef(5, 0, fin)->columns[2].heading, " Data Partilha");
  EXPECT_EQ(sectionDef(6, 0, fin)->columns[3].heading, " Data Partilha");
  EXPECT_EQ(sectionDef(6)->columns[4].heading, "Pago em 2021");
  EXPECT_EQ(sectionDef(20, 14)->N_CAM, 15);
  EXPECT_FALSE(sectionDef(99));
  EXPECT_EQ(MRODAPE(9), "INS=Inclui DEL=Elimina TAB=Volta Alt L=n linhas ");
}

TEST(SectionColumns, FiltersPickTheSectionsRows) {
  Record j = rec(2, {{"I1_1", std::string("J")}});
  Record d = rec(2, {{"I1_1", std::string("D")}});
  EXPECT_TRUE(sectionDef(1)->accepts(j));
  EXPECT_FALSE(sectionDef(1)->accepts(d));
  Record dep = rec(3, {{"CODIDEPEN", Decimal(21)}}), alim = rec(3, {{"CODIDEPEN", Decimal(99)}}),
         heir = rec(3, {{"CODIDEPEN", Decimal(100)}});
  EXPECT_TRUE(sectionDef(3, 41)->accepts(dep));
  EXPECT_FALSE(sectionDef(3, 41)->accepts(alim));
  EXPECT_TRUE(sectionDef(3, 42)->accepts(alim));
  EXPECT_FALSE(sectionDef(3, 42)->accepts(heir));
  EXPECT_TRUE(sectionDef(3, 45)->accepts(heir));
  Record note = rec(11, {{"NOTAS", std::string("x")}});
  EXPECT_TRUE(sectionDef(11, 2)->accepts(note));
  EXPECT_FALSE(sectionDef(11, 1)->accepts(note))
      << "the notices list shows only rows with a notice";
}

TEST(SectionColumns, CarneLeaoSourceListsTakeThePersonAndKindOfTheirPage) {
  const std::string dep = "39053344705";
  struct Case {
    int opc;
    const char* kind;
    const char* person;
    Record row;
    bool shown;
  } cases[] = {
      {17, "F", "", rec(2, {{"I1_1", std::string("F")}, {"I1_11", std::string("S")}}), true},
      {17, "F", "", rec(2, {{"I1_1", std::string("F")}, {"I1_11", std::string("N")}, {"I1_8", dep}}), false},
      {17, "F", dep.c_str(), rec(2, {{"I1_1", std::string("F")}, {"I1_11", std::string("N")}, {"I1_8", dep}}), true},
      {17, "F", "52998224725", rec(2, {{"I1_1", std::string("F")}, {"I1_11", std::string("N")}, {"I1_8", dep}}),
       false},
      {18, "L", "", rec(2, {{"I1_1", std::string("L")}, {"I1_11", std::string("S")}}), true},
      {18, "L", "", rec(2, {{"I1_1", std::string("E")}, {"I1_11", std::string("S")}}), false},
      {24, "I", "", rec(2, {{"I1_1", std::string("I")}, {"I1_11", std::string("S")}}), true},
      {24, "", "", rec(2, {{"I1_1", std::string("P")}, {"I1_11", std::string("S")}}), true},
      {24, "", "", rec(2, {{"I1_1", std::string("J")}, {"I1_11", std::string("S")}}), false},
  };
  for (auto& c : cases) {
    SectionContext ctx;
    ctx.leaoKind = c.kind;
    ctx.leaoPerson = c.person;
    auto d = sectionDef(c.opc, 21, ctx);
    ASSERT_TRUE(d) << c.opc;
    EXPECT_EQ(d->accepts(c.row), c.shown) << c.opc << " " << c.kind << " " << c.person;
  }
  SectionContext f;
  f.leaoKind = "F";
  auto byDate = sectionDef(18, 21, f);
  EXPECT_EQ(byDate->columns.front().field, "DT_LC");
  EXPECT_EQ(byDate->column("I1_41"), 6);
  EXPECT_NE(std::find(byDate->stamps.begin(), byDate->stamps.end(),
                      std::pair<std::string, Value>{"TIPOCR", std::string("C")}),
            byDate->stamps.end());
  f.leaoKind = "L";
  EXPECT_EQ(sectionDef(18, 21, f)->columns[1].heading, "Descrição das despesas");
  EXPECT_EQ(sectionDef(17, 21, f)->columns[1].heading, "Total R$ ");
  SectionContext inss;
  inss.leaoPerson = dep;
  auto one = sectionDef(24, 22, inss);
  EXPECT_EQ(one->columns[1].heading, "Total INSS");
  EXPECT_EQ(MRODAPE(one->hint), "Digite só o valor do INSS. Os valores da pensão e dependentes vem da tela 4");
  auto catalogue = sectionDef(31);
  EXPECT_EQ(catalogue->area, 52);
  EXPECT_EQ(catalogue->column("CODIGO"), 2);
}

TEST(SectionRules, OrderingASourceListKeepsTheOtherRowsInPlace) {
  auto row = [](const char* kind, const char* name, const char* value, int day) {
    Record r = rec(2, {{"I1_1", std::string(kind)}, {"I1_2", std::string(name)}, {"I1_4", *Decimal::parse(value)}});
    r.set("DT_LC", *Date::ymd(2021, 5, day));
    return r;
  };
  const std::vector<Record> given = {row("F", "Bruno", "300", 2), row("J", "EMPRESA", "9", 1),
                                     row("F", "ana", "100", 3), row("F", "CARLA", "200", 1)};
  auto isF = [](const Record& r) { return r.str("I1_1") == "F"; };
  struct Case {
    const char* field;
    bool orders;
    std::vector<std::string> names;
  } cases[] = {
      {"I1_2", true, {"ana", "EMPRESA", "Bruno", "CARLA"}},
      {"I1_4", true, {"ana", "EMPRESA", "CARLA", "Bruno"}},
      {"DT_LC", true, {"CARLA", "EMPRESA", "Bruno", "ana"}},
      {"I1_9", false, {"Bruno", "EMPRESA", "ana", "CARLA"}},
  };
  for (const auto& c : cases) {
    std::vector<Record> rows = given;
    EXPECT_EQ(orderListBy(rows, isF, c.field), c.orders) << c.field;
    std::vector<std::string> names;
    for (const Record& r : rows) names.push_back(trimBlanks(r.str("I1_2")));
    EXPECT_EQ(names, c.names) << c.field;
  }
}

TEST(SectionRules, CarneLeaoSourceDocumentsAndDates) {
  struct Case {
    const char* field;
    const char* typed;
    bool refuse;
    bool ok;
    const char* kept;
    bool warning;
  } cases[] = {
      {"I1_3", "", true, true, "", false},
      {"I1_3", "11222333000181", true, true, "11.222.333/0001-81", false},
      {"I1_3", "11144477735", true, true, "111.444.777-35    ", false},  // as a CPF is kept there
      {"I1_3", "11222333000182", true, false, "11222333000182", false},
      {"I1_3", "11222333000182", false, true, "11222333000182", true},
      {"I1_40", "11144477735", true, true, "11144477735", false},
      {"I1_40", "11144477736", true, false, "11144477736", false},
      {"I1_40", "11144477736", false, true, "11144477736", true},
  };
  for (const auto& c : cases) {
    CellCheck k = leaoDocument(c.field, c.typed, c.refuse);
    EXPECT_EQ(k.ok, c.ok) << c.field << " " << c.typed;
    EXPECT_EQ(std::get<std::string>(k.value), c.kept) << c.field << " " << c.typed;
    EXPECT_EQ(k.warning, c.warning) << c.field << " " << c.typed;
    EXPECT_EQ(k.message.empty(), c.ok && !c.warning) << c.field << " " << c.typed;
  }
  EXPECT_EQ(leaoEntryDate(*Date::ymd(1900, 3, 15), 2021), *Date::ymd(2021, 3, 15));
  EXPECT_EQ(leaoEntryDate(*Date::ymd(1900, 2, 28), 2021), *Date::ymd(2021, 2, 28));
  EXPECT_EQ(leaoEntryDate(*Date::ymd(2021, 7, 1), 2021), *Date::ymd(2021, 7, 1));
  EXPECT_TRUE(leaoEntryDate(Date(), 2021).empty());
}

}  // namespace
}  // namespace tx::entry

namespace tx::entry {
namespace {

TEST(SectionRules, AWholeReturnMeetsTheListRules) {
  struct Case {
    const char* name;
    std::function<void(ReturnData&)> change;
    std::string refusal;  // "" when accepted
  } cases[] = {
      {"good", [](ReturnData&) {}, ""},
      {"unknown group", [](ReturnData& d) { d.tables[4][0].set("GRPO", std::string("9")); },
       "IMP04 linha 1 GRPO: Grupo não existe. Confira!"},
      {"code without group", [](ReturnData& d) { d.tables[4][0].set("GRPO", std::string()); },
       "IMP04 linha 1 CODB: Preencha antes o Grupo na coluna anterior!"},
      {"alimony without recipient", [](ReturnData& d) { d.tables[6][0].set("I6_3", Decimal(30)); },
       "IMP06 linha 1 I6_3: Para lançar a pensão precisa antes cadastrar o alimentando"},
      {"document abroad",
       [](ReturnData& d) {
         d.tables[6][0].set("I6_3", Decimal(15));
         d.tables[6][0].set("I6_2", std::string("111.444.777-35"));
       },
       "IMP06 linha 1 I6_2: Nao colocar CPF ou CNPJ em despesa no exterior"},
      {"number of nobody", [](ReturnData& d) { d.tables[6][0].set("I6_6", Decimal(4)); },
       "IMP06 linha 1 I6_6: Não existe dependente ou alimentando com esse número."},
      {"rra month", [](ReturnData& d) { d.tables[2][0].set("I1_36", std::string("13")); },
       "IMP02 linha 1 I1_36: O mes deve ser de 01 ate 12"},
  };
  for (const Case& c : cases) {
    ReturnData d;
    d.cpf = "11144477735";
    d.tables[4] = {rec(4, {{"GRPO", std::string("1")}, {"CODB", std::string("1")}})};
    d.tables[6] = {rec(6, {{"I6_3", Decimal(10)}, {"I6_6", Decimal(1)}})};
    d.tables[3] = {rec(3, {{"NRODEPEN", Decimal(1)}, {"CODIDEPEN", Decimal(21)}})};
    d.tables[2] = {rec(2, {{"I1_1", std::string("A")}, {"I1_36", std::string("3")}})};
    c.change(d);
    EXPECT_EQ(checkListRows(d), c.refusal) << c.name;
    if (c.refusal.empty()) {
      EXPECT_EQ(d.records(4)[0].str("GRPO"), "01");
      EXPECT_EQ(d.records(4)[0].str("CODB"), "01");
      EXPECT_EQ(d.records(2)[0].str("I1_36"), "03");
    }
  }
  ReturnData none;
  EXPECT_EQ(checkListRows(none), "");
  EXPECT_TRUE(none.tables.empty()) << "tables the return did not have stay absent";
}

}  // namespace
}  // namespace tx::entry
