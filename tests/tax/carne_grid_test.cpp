// The carnê-leão grid in each entry mode against worked months: the monthly table, the
// deductions, the tax due, the tax paid, the corrected shortfall and what reaches the summary.
#include <gtest/gtest.h>

#include <vector>

#include "return_builder.h"
#include "tx/tax/carne_leao.h"
#include "tx/tax/checks.h"

namespace tx::tax::test {
namespace {

const Edition& e = edition2022();

// A source row of the titular: kind, month (modes 1) or date (mode 3), amount.
struct Source {
  const char* kind;
  int month;
  const char* amount;
  int day = 0;  // mode 3: the entry's day in `month` of 2021
};
// A cell typed in modes 2 and 4: stored column (kIncome ... kPaid) and value.
struct Cell {
  int column;
  const char* value;
};

struct Case {
  const char* what;
  int mode;
  int dependants;
  std::vector<Source> sources;
  std::vector<Cell> typed;  // into `month`
  int month;
  Date payment;
  // expected in `month`
  const char *income, *deductions, *paid, *due, *corrected;
  const char* CARNEINSS;
};

// Selic of the months after the due dates below: July and August 2021, and the payment month
// (which never counts: its 1 % stands for it).
const std::map<int, Decimal> kSelic{{202107, D("0.36")}, {202108, D("0.43")}, {202204, D("0.83")}};

// Every month below is paid on 15/04/2022 unless the case says otherwise: more than 60 days
// after the first business day following its due date, so the fine is 20 %; the interest is 1 %
// plus the Selic of July and August 2021 for the months due before July (1.79 %), 1 % alone
// for later ones.
const Case kCases[] = {
    // 5,000.00 x 27.5 % - 869.36 = 505.64; + 20 % 101.12 + 1.79 % 9.05
    {"mode 1, top bracket, unpaid", 1, 0, {{"F", 1, "5000.00"}}, {}, 1, {}, "5000.00", "0", "0", "505.64", "615.81", "0"},
    // 3,000.00 x 15 % - 354.80 = 95.20, paid in full: nothing corrected
    {"mode 1, paid in full", 1, 0, {{"F", 3, "3000.00"}, {"I", 3, "95.20"}}, {}, 3, {}, "3000.00", "0", "95.20", "95.20", "0", "0"},
    {"mode 1, exempt", 1, 0, {{"F", 4, "1903.99"}}, {}, 4, {}, "1903.99", "0", "0", "0", "0", "0"},
    // 4,000.00 - 440.00 INSS = 3,560.00 -> 534.00 - 354.80 = 179.20; 79.20 short: + 15.84 + 1.41
    {"mode 1, social security and part paid", 1, 0, {{"F", 5, "4000.00"}, {"P", 5, "440.00"}, {"I", 5, "100.00"}}, {}, 5, {},
     "4000.00", "440.00", "100.00", "179.20", "96.45", "440.00"},
    // two dependants: 2 x 189.59; 4,620.82 x 22.5 % - 636.13 = 403.55; + 80.71 + 7.22
    {"mode 1, dependants", 1, 2, {{"F", 2, "5000.00"}}, {}, 2, {}, "5000.00", "379.18", "0", "403.55", "491.48", "0"},
    // 300.00 is below 379.18: no dependants' deduction that month
    {"mode 1, dependants above the income", 1, 2, {{"F", 2, "300.00"}}, {}, 2, {}, "300.00", "0", "0", "0", "0", "0"},
    // dated entries of March: 3,000.00 - 400.00 = 2,600.00 -> 195.00 - 142.80 = 52.20; + 10.44 + 0.93
    {"mode 3, dated entries", 3, 0, {{"F", 3, "2000.00", 10}, {"F", 3, "1000.00", 25}, {"L", 3, "400.00", 15}}, {}, 3, {},
     "3000.00", "0", "0", "52.20", "63.57", "0"},
    // 2,500.00 x 7.5 % - 142.80 = 44.70; 14.70 short: + 2.94 + 0.26
    {"mode 2, typed", 2, 0, {}, {{kIncome, "2500.00"}, {kPaid, "30.00"}}, 2, {}, "2500.00", "0", "30.00", "44.70", "17.90", "0"},
    // one dependant: 300.00 in column 5 is 189.59 dependants + 110.41 social security;
    // 4,700.00 x 27.5 % - 869.36 = 423.14
    {"mode 2, dependants and social security", 2, 1, {}, {{kIncome, "5000.00"}, {kDeductions, "300.00"}, {kPaid, "423.14"}}, 1,
     {}, "5000.00", "300.00", "423.14", "423.14", "0", "110.41"},
    // due in August: only the 1 % of the payment month; + 19.04 + 0.95
    {"mode 2, due after the Selic held", 2, 0, {}, {{kIncome, "3000.00"}}, 7, {}, "3000.00", "0", "0", "95.20", "115.19", "0"},
    // December is due 31/01/2022; paid 02/03/2022: 30 days from 01/02 -> 9.9 %, 9.42 + 0.95
    {"mode 2, thirty days late", 2, 0, {}, {{kIncome, "3000.00"}}, 12, day(2, 3, 2022), "3000.00", "0", "0", "95.20", "105.57",
     "0"},
    // (100.00 + 354.80) / 15 % = 3,032.00
    {"mode 4, income from the tax paid", 4, 0, {}, {{kPaid, "100.00"}}, 6, {}, "3032.00", "0", "100.00", "100.00", "0", "0"},
    // (100.00 + 354.80 + 500.00 x 15 %) / 15 % = 3,532.00, less the cash book 3,032.00
    {"mode 4, cash book", 4, 0, {}, {{kCashBook, "500.00"}, {kPaid, "100.00"}}, 6, {}, "3532.00", "0", "100.00", "100.00", "0",
     "0"},
    // nothing paid: the exempt limit plus the deductions
    {"mode 4, nothing paid", 4, 0, {}, {{kDeductions, "250.00"}}, 6, {}, "2154.00", "250.00", "0", "0", "0", "250.00"},
};

void addSource(ReturnBuilder& b, int mode, const Source& s) {
  Record& row = b.add(2, {{"I1_1", std::string(s.kind)}, {"I1_11", std::string("S")}, {"I1_4", D(s.amount)}});
  if (mode == 3 && s.day > 0)
    row.set("DT_LC", day(s.day, s.month, 2021));
  else
    row.set(monthField("I1_4", s.month), D(s.amount));
}

TEST(CarneLeaoGrid, WorkedMonthsInEachMode) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ReturnBuilder b;
    b.selic = kSelic;
    b.withTotals({{"CAL_AUTO", Decimal(c.mode)}});
    const char* cpfs[] = {"11144477735", "22255588846"};
    for (int d = 0; d < c.dependants; ++d) b.dependant(d + 1, 21, cpfs[d]);
    for (const Source& s : c.sources) addSource(b, c.mode, s);
    if (!c.typed.empty()) {
      LeaoGrid g;
      for (const Cell& t : c.typed) ASSERT_TRUE(typeCell(e, g, c.mode, c.month, t.column, D(t.value)));
      Record& rec = b.add(12, {{"CPFDEPEN", std::string()}});
      for (int m = 1; m <= 13; ++m)
        for (int col = kIncome; col <= kCorrected; ++col) rec.set(monthField("I2_" + std::to_string(col), m), g.at(m, col));
    }
    CalcResult r = c.payment.empty() ? b.calc() : b.calc(c.payment);
    const LeaoGrid* g = r.leao.titular();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->at(c.month, kIncome), D(c.income));
    EXPECT_EQ(g->at(c.month, kDeductions), D(c.deductions));
    EXPECT_EQ(g->at(c.month, kPaid), D(c.paid));
    EXPECT_EQ(g->at(c.month, kDue), D(c.due));
    EXPECT_EQ(g->at(c.month, kCorrected), D(c.corrected));
    // one month of the year holds everything: the totals row and the summary lines follow it
    EXPECT_EQ(g->at(13, kDue), D(c.due));
    EXPECT_EQ(g->at(13, kCorrected), D(c.corrected));
    EXPECT_EQ(r.i13(3), D(c.income));
    EXPECT_EQ(r.i13(29), D(c.paid));
    EXPECT_EQ(r.CARNEINSS, D(c.CARNEINSS));
    // the grid went back into the titular's record
    const Record* rec = nullptr;
    for (const Record& x : r.data.records(12))
      if (x.str("CPFDEPEN").find_first_not_of(' ') == std::string::npos) rec = &x;
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->num(monthField("I2_6", c.month)), D(c.due));
    EXPECT_EQ(rec->num(monthField("I2_7", 13)), D(c.corrected));
  }
}

TEST(CarneLeaoGrid, AbroadAndDependantsGridsReachTheirOwnLines) {
  ReturnBuilder b;
  b.withTotals({{"CAL_AUTO", D("2")}, {"SO_REC", false}});
  b.dependant(1, 21, "11144477735");
  LeaoGrid titular, dependant;
  ASSERT_TRUE(typeCell(e, titular, 2, 1, kAbroad, D("3000.00")));  // 95.20 due
  ASSERT_TRUE(typeCell(e, titular, 2, 1, kPaid, D("50.00")));
  ASSERT_TRUE(typeCell(e, titular, 2, 2, kCashBook, D("100.00")));
  ASSERT_TRUE(typeCell(e, dependant, 2, 3, kIncome, D("2000.00")));  // 150.00 - 142.80 = 7.20
  ASSERT_TRUE(typeCell(e, dependant, 2, 3, kAbroad, D("1000.00")));  // 3,000.00: 95.20
  ASSERT_TRUE(typeCell(e, dependant, 2, 4, kPaid, D("10.00")));
  EXPECT_FALSE(typeCell(e, dependant, 2, 13, kIncome, D("1.00")));  // the totals row is computed
  EXPECT_FALSE(typeCell(e, dependant, 2, 3, kDue, D("1.00")));
  for (auto [cpf, g] : {std::pair{"", &titular}, std::pair{"11144477735", &dependant}}) {
    Record& rec = b.add(12, {{"CPFDEPEN", std::string(cpf)}});
    for (int m = 1; m <= 13; ++m)
      for (int col = kIncome; col <= kCorrected; ++col) rec.set(monthField("I2_" + std::to_string(col), m), g->at(m, col));
  }
  CalcResult r = b.calc();
  EXPECT_EQ(r.i13(49), D("3000.00"));
  EXPECT_EQ(r.i13(3), D("0"));
  EXPECT_EQ(r.i13(4), D("2000.00"));
  EXPECT_EQ(r.i13(50), D("1000.00"));
  EXPECT_EQ(r.i13(18), D("100.00"));
  // SO_REC false: month by month the larger of paid and due
  EXPECT_EQ(r.i13(29), D("95.20"));
  EXPECT_EQ(r.i13(30), D("105.20"));  // 95.20 in March, 10.00 paid in April
  // typed income counts under TIPO_PF ("A" in this return) in modes 2 and 4
  EXPECT_EQ(r.leao.TOTALUGD, D("2000.00"));
  EXPECT_EQ(r.leao.TOTTRABD, Decimal());
}

TEST(CarneLeaoGrid, DatedEntryMovedToAnotherMonthLeavesNothingBehind) {
  ReturnBuilder b;
  b.withTotals({{"CAL_AUTO", D("3")}});
  b.add(2, {{"I1_1", std::string("F")}, {"I1_11", std::string("S")}, {"I1_4", D("2000.00")},
            {"DT_LC", day(10, 3, 2021)}});
  b.data = b.calc().data;  // what the computation refreshed is kept, as the editor keeps it
  ASSERT_EQ(b.data.records(2)[0].num("I1_403"), D("2000.00"));
  b.data.tables[2][0].set("DT_LC", day(10, 4, 2021));
  CalcResult r = b.calc();
  EXPECT_EQ(r.leao.titular()->at(3, kIncome), Decimal());
  EXPECT_EQ(r.leao.titular()->at(4, kIncome), D("2000.00"));
  const Record& stored = r.data.records(2)[0];
  EXPECT_EQ(stored.num("I1_403"), Decimal());
  EXPECT_EQ(stored.num("I1_404"), D("2000.00"));
  // mode 1 reads the monthly amounts, as mode 3 left them
  b.data = r.data;
  b.withTotals({{"CAL_AUTO", D("1")}});
  EXPECT_EQ(b.calc().leao.titular()->at(4, kIncome), D("2000.00"));
}

TEST(CarneLeaoGrid, ModesHeadingsAndExplanations) {
  EXPECT_EQ(nextMode(1), 2);
  EXPECT_EQ(nextMode(4), 1);
  EXPECT_EQ(nextMode(7), 1);
  EXPECT_EQ(modeExplanation(2).title, "PRENCHIMENTO ATUAL (2)SO OS TOTAIS");
  EXPECT_EQ(modeExplanation(3).title, "PRENCHIMENTO ATUAL (3)LIVRO CAIXA ");
  EXPECT_EQ(modeExplanation(4).lines.size(), 3u);
  struct H { int mode; bool dependantPage, hasDependants, soRec; const char *five, *six, *seven; } hs[] = {
      {1, false, true, true, "Dep+Pre+Pen", "LEAO PAGO *", "L. devido  "},
      {3, false, false, false, "Dep+Pre+Pen", "Leao pago  ", "L. DEVIDO *"},
      {2, false, true, true, "Depen+Previ", "LEAO PAGO *", "L. devido  "},
      {4, false, false, true, "Previdencia", "LEAO PAGO *", "L. devido  "},
      {2, true, true, true, "Previdência", "LEAO PAGO *", "L. devido  "},
  };
  for (const H& h : hs) {
    auto g = gridHeadings(h.mode, h.dependantPage, h.hasDependants, h.soRec);
    EXPECT_EQ(g[5], h.five) << h.mode;
    EXPECT_EQ(g[6], h.six);
    EXPECT_EQ(g[7], h.seven);
  }
}

TEST(CarneLeaoGrid, TypeLetters) {
  struct C {
    const char* letter;
    int kind;  // 1 the page's, 0 a row's
    int mode;
    const char *codat, *cdpro, *payer, *beneficiary;
    bool accepted, error;
    const char* first;  // first line of the message, "" none
  } cases[] = {
      {"T", 1, 2, "11", "225", "", "", true, false, "Não deve ser preenchido aqui para Profisionais Liberais"},
      {"T", 1, 1, "11", "225", "", "", true, false, ""},
      {"T", 1, 2, "12", "225", "", "", true, false, ""},
      {"A", 1, 2, "11", "225", "", "", true, false, ""},
      {"X", 1, 2, "", "", "", "", false, true, "O caracter X digitado está errado"},
      {"", 0, 1, "", "", "", "", true, false, ""},
      {"T", 0, 1, "", "", "", "", true, false, "Para Trabalho Autônomo é necessário ter o CPF do pagador"},
      {"T", 0, 1, "", "", "98765432100", "", true, false, ""},
      {"A", 0, 1, "", "", "", "11144477735", true, true, "Para aluguel não é conveniente ter o CPF do Beneficiário"},
      {"O", 0, 1, "", "", "98765432100", "11144477735", true, false, "Para outros não é conveniente ter o CPF do pagador"},
      {"O", 0, 1, "", "", "", "", true, false, ""},
      {"Z", 0, 1, "", "", "", "", false, true, "O caracter Z digitado está errado"},
  };
  for (const C& c : cases) {
    LetterCheck r = CHECK_LETRA(c.letter, c.kind, LetterContext{c.mode, c.codat, c.cdpro, c.payer, c.beneficiary});
    EXPECT_EQ(r.accepted, c.accepted) << c.letter << c.kind;
    EXPECT_EQ(r.error, c.error) << c.letter << c.kind;
    EXPECT_EQ(r.message.empty() ? std::string() : r.message[0], c.first) << c.letter << c.kind;
  }
  auto context = [](int mode, std::string payer = "", std::string beneficiary = "") {
    LetterContext c;
    c.mode = mode, c.payerCpf = std::move(payer), c.beneficiaryCpf = std::move(beneficiary);
    return c;
  };
  EXPECT_EQ(CHECK_LETRA("O", 0, context(1, "98765432100", "11144477735")).message.size(), 2u);
  EXPECT_EQ(CHECK_LETRA("X", 0, LetterContext{}).message[2], "Preencha com a letra A para rendimento de Aluguel");
  EXPECT_EQ(CHECK_LETRA("X", 1, context(2)).message[2], "Preencha com a letra A se o rendimento for Aluguel");
}

}  // namespace
}  // namespace tx::tax::test
