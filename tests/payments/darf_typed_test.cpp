// "Darf Qualquer" (kind 9): a DARF typed whole, its fine and Selic interest around month ends,
// weekends, 31 December and 1 May and the 20 % cap; the checks of its boxes; the date boxes of
// every DARF (a due date or a first business day typed over the computed one); the printed form.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "return_builder.h"
#include "tx/payments/darf.h"
#include "tx/payments/darf_form.h"
#include "tx/reports/page_render.h"

namespace tx::payments {
namespace {

using tax::test::D;
using tax::test::day;
using tax::test::ReturnBuilder;

// The published monthly Selic, 2021 and 2022.
tax::SelicTable selic() {
  const char* rates[] = {"0.15", "0.13", "0.20", "0.21", "0.27", "0.31", "0.36", "0.43", "0.44", "0.49", "0.59", "0.77",
                         "0.73", "0.76", "0.93", "0.83", "1.03", "1.02", "1.03", "1.17", "1.07", "1.02", "1.02", "1.12"};
  tax::SelicTable t;
  for (int i = 0; i < 24; ++i) t[(2021 + i / 12) * 100 + i % 12 + 1] = D(rates[i]);
  return t;
}

TypedDarf boxes(Date due, const char* principal = "1000.00") {
  TypedDarf t;
  t.DF_PERIODO = day(31, 12, 2021);
  t.CPF_CNPJ = "11222333000181";
  t.DF_CODIG = "2089";
  t.NOMQUAL = "CONSTRUTORA EXEMPLO LTDA";
  t.TELEFO = "987654321";
  t.DF_VCTO = due;
  t.IMPO_REAL = D(principal);
  t.DF_OUTR = {"IRPJ lucro presumido", "", "", "", "Trimestre 4/2021"};
  return t;
}

struct Typed {
  ReturnBuilder b;
  tax::CalcResult calc;
  DarfSource source() {
    DarfSource s;
    s.data = &b.data;
    s.calc = &calc;
    s.selic = selic();
    return s;
  }
  DarfOutcome make(const TypedDarf& t, Date pay, Date due = {}) {
    DarfRequest q;
    q.kind = DarfKind::Typed;
    q.typed = t;
    q.payment = pay;
    q.due = due;
    return makeDarf(source(), q);
  }
};

TEST(DarfTyped, FineAndInterestAroundMonthEndsHolidaysAndTheCap) {
  Typed f;
  struct Case {
    const char* what;
    Date due, pay;
    const char *firstBusinessDay;
    long days;
    const char *finePercent, *fine, *interestPercent, *interest, *total, *validity;
  } cases[] = {
      {"paid ahead in the due month", day(31, 3, 2022), day(15, 3, 2022), "01/04/2022", 0, "0", "0", "0", "0",
       "1000.00", "ate 31/03/2022"},
      {"paid on the due date", day(31, 3, 2022), day(31, 3, 2022), "01/04/2022", 0, "0", "0", "0", "0", "1000.00",
       "dia 31/03/2022"},
      {"due 31/01, paid 10/02: ten days from 01/02 and the 1 % of the payment month", day(31, 1, 2022),
       day(10, 2, 2022), "01/02/2022", 10, "3.30", "33.00", "1", "10.00", "1043.00", "dia 10/02/2022"},
      {"due 31/01, paid 15/04: fine capped, February and March plus 1 %", day(31, 1, 2022), day(15, 4, 2022),
       "01/02/2022", 74, "20", "200.00", "2.69", "26.90", "1226.90", "ate 29/04/2022"},
      {"59 days: just under the cap", day(31, 5, 2022), day(29, 7, 2022), "01/06/2022", 59, "19.47", "194.70", "2.02",
       "20.20", "1214.90", "dia 29/07/2022"},
      {"62 days: over the cap", day(31, 5, 2022), day(1, 8, 2022), "01/06/2022", 62, "20", "200.00", "3.05", "30.50",
       "1230.50", "ate 31/08/2022"},
      {"due 29/04: the weekend and 1 May move the first business day to 02/05", day(29, 4, 2022), day(2, 5, 2022),
       "02/05/2022", 1, "0.33", "3.30", "1", "10.00", "1013.30", "dia 02/05/2022"},
      {"due 30/12: 31 December and 1 January are not business days", day(30, 12, 2022), day(2, 1, 2023),
       "02/01/2023", 1, "0.33", "3.30", "1", "10.00", "1013.30", "dia 02/01/2023"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DarfOutcome o = f.make(boxes(c.due), c.pay);
    ASSERT_TRUE(o.darf) << (o.message.empty() ? "" : o.message.front());
    const Darf& d = *o.darf;
    EXPECT_EQ(d.DF_CODIG, "2089");
    EXPECT_EQ(d.cpf, "11.222.333/0001-81");
    EXPECT_EQ(d.DDATAUTIL.shown(), c.firstBusinessDay);
    EXPECT_EQ(d.charges.days, c.days);
    EXPECT_EQ(d.charges.finePercent, D(c.finePercent));
    EXPECT_EQ(d.charges.fine, D(c.fine));
    EXPECT_EQ(d.charges.interestPercent, D(c.interestPercent));
    EXPECT_EQ(d.charges.interest, D(c.interest));
    EXPECT_EQ(d.VAL_TOTAL, D(c.total));
    EXPECT_EQ(d.validity(), c.validity);
  }
}

TEST(DarfTyped, AmountsAreCutAfterTwoDecimalsAndSmallTotalsAreNotPaid) {
  Typed f;
  // 3.30 % of 123.45 is 4.07385, 1 % is 1.2345: cut, not rounded.
  DarfOutcome o = f.make(boxes(day(31, 1, 2022), "123.45"), day(10, 2, 2022));
  ASSERT_TRUE(o.darf);
  EXPECT_EQ(o.darf->charges.fine, D("4.07"));
  EXPECT_EQ(o.darf->charges.interest, D("1.23"));
  EXPECT_EQ(o.darf->VAL_TOTAL, D("128.75"));
  // 9.99 on time: not to be paid.
  o = f.make(boxes(day(31, 3, 2022), "9.99"), day(31, 3, 2022));
  ASSERT_TRUE(o.darf);
  EXPECT_EQ(o.darf->notes(tax::edition2022())[0], "VALOR INFERIOR R$ 10,00 - NAO PAGAR");
  EXPECT_EQ(o.darf->notes(tax::edition2022())[1], "SOME C/OUTROS DARFS DO MESMO CODIGO");
}

TEST(DarfTyped, EmptyBoxesTakeTheContributorsAndBadBoxesAreRefused) {
  Typed f;
  f.b.withRegister({{"NOMECONTR", std::string("MARIA DAS DORES")}, {"TELEFO", std::string("987654321")}});
  TypedDarf t = boxes(day(31, 3, 2022));
  t.CPF_CNPJ = "";
  t.NOMQUAL = " ";
  t.TELEFO = "";
  DarfOutcome o = f.make(t, day(31, 3, 2022));
  ASSERT_TRUE(o.darf);
  EXPECT_EQ(o.darf->cpf, "123.456.789-09");
  EXPECT_EQ(o.darf->name, "MARIA DAS DORES");
  EXPECT_EQ(o.darf->phone, "987654321");

  struct Bad {
    const char* what;
    void (*spoil)(TypedDarf&);
    const char* message;
  } bad[] = {
      {"no period", [](TypedDarf& x) { x.DF_PERIODO = Date(); }, "Informe o período de apuração (02)."},
      {"code of 3 digits", [](TypedDarf& x) { x.DF_CODIG = "211"; }, "O código da receita (04) deve ter 4 dígitos."},
      {"code with a letter", [](TypedDarf& x) { x.DF_CODIG = "02A1"; }, "O código da receita (04) deve ter 4 dígitos."},
      {"reference of 15 digits", [](TypedDarf& x) { x.DF_REFER = "123456789012345"; },
       "O número de referência (05) deve ter 16 dígitos ou ficar em branco."},
      {"no due date", [](TypedDarf& x) { x.DF_VCTO = Date(); }, "Informe a data de vencimento (06)."},
      {"no principal", [](TypedDarf& x) { x.IMPO_REAL = Decimal(); }, "Informe o valor do principal (07)."},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.what);
    TypedDarf x = boxes(day(31, 3, 2022));
    c.spoil(x);
    o = f.make(x, day(31, 3, 2022));
    EXPECT_FALSE(o.darf);
    EXPECT_EQ(o.message, std::vector<std::string>{c.message});
  }
  // A CNPJ whose check digits are wrong.
  TypedDarf x = boxes(day(31, 3, 2022));
  x.CPF_CNPJ = "11222333000182";
  o = f.make(x, day(31, 3, 2022));
  EXPECT_FALSE(o.darf);
  EXPECT_FALSE(o.message.empty());
  EXPECT_TRUE(typedDarfFaults(boxes(day(31, 3, 2022))).empty());
}

TEST(DarfDates, ADueDateOrFirstBusinessDayTypedOverTheComputedOne) {
  Typed f;
  DarfOutcome o = f.make(boxes(day(31, 1, 2022)), day(10, 2, 2022));
  ASSERT_TRUE(o.darf);
  Darf d = *o.darf;
  // The first business day typed as 05/02: six days late.
  d.DDATAUTIL = day(5, 2, 2022);
  recharge(d, tax::edition2022(), selic());
  EXPECT_EQ(d.charges.days, 6);
  EXPECT_EQ(d.charges.fine, D("19.80"));
  EXPECT_EQ(d.VAL_TOTAL, D("1029.80"));
  // The due date moved to 28/02: paid on time, neither fine nor interest.
  changeDueDate(d, day(28, 2, 2022), tax::edition2022(), selic());
  EXPECT_EQ(d.DDATAUTIL, day(1, 3, 2022));
  EXPECT_EQ(d.charges.fine, Decimal());
  EXPECT_EQ(d.charges.interest, Decimal());
  EXPECT_EQ(d.VAL_TOTAL, D("1000.00"));
  // The same through the request: a due date typed for the DARF.
  o = f.make(boxes(day(31, 1, 2022)), day(10, 2, 2022), day(28, 2, 2022));
  ASSERT_TRUE(o.darf);
  EXPECT_EQ(o.darf->VAL_TOTAL, D("1000.00"));
}

TEST(DarfDates, WeekendsMoveToMondayAndAPaymentBeforeTheFirstBusinessDayIsRefused) {
  Darf d;
  d.DF_VCTO = day(30, 12, 2021);
  d.DDATAUTIL = day(3, 1, 2022);
  struct Case {
    Date typed;
    bool accepted;
    const char* date;
    std::vector<std::string> message;
  } cases[] = {
      {day(13, 2, 2022), false, "14/02/2022", {"O dia lançado para pagamento é um Domingo", "será alterado para próximo dia útil!"}},
      {day(12, 2, 2022), false, "14/02/2022", {"O dia lançado para pagamento é um Sabado", "será alterado para próximo dia útil!"}},
      {day(31, 12, 2021), false, "31/12/2021", {"O dia p/ pagamento deve ser maior ou igual a 03/01/2022"}},
      {day(3, 1, 2022), true, "03/01/2022", {}},
      {day(29, 12, 2021), true, "29/12/2021", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.shown());
    DateCheck k = checkPaymentDate(d, c.typed);
    EXPECT_EQ(k.accepted, c.accepted);
    EXPECT_EQ(k.date.shown(), c.date);
    EXPECT_EQ(k.message, c.message);
  }
  // A due date on Saturday 31/12/2022 moves to Monday 02/01/2023.
  EXPECT_EQ(checkDueDate(day(31, 12, 2022)).date, day(2, 1, 2023));
  EXPECT_TRUE(checkDueDate(day(30, 12, 2022)).accepted);
}

TEST(DarfDates, TheQuotasDueDatesAndDollarRateAreChecked) {
  std::array<Date, 8> due = {day(31, 5, 2022), day(30, 6, 2022), day(29, 7, 2022), day(31, 8, 2022),
                             day(30, 9, 2022), day(31, 10, 2022), day(30, 11, 2022), day(30, 12, 2022)};
  EXPECT_TRUE(dueDateFaults(due, D("5.5799")).empty());
  EXPECT_EQ(dueDateFaults(due, D("1000")), std::vector<std::string>{"Valor US$ inválido: até 999,9999."});
  EXPECT_EQ(dueDateFaults(due, D("5.12345")), std::vector<std::string>{"Valor US$ inválido: até 999,9999."});
  due[2] = Date();
  EXPECT_EQ(dueDateFaults(due, D("5")), std::vector<std::string>{"Informe a data de vencimento da 3a quota."});
}

// The plain sheet of a typed DARF, whole, as the one page renderer gives it.
TEST(DarfTyped, PlainSheetGolden) {
  Typed f;
  DarfOutcome o = f.make(boxes(day(31, 1, 2022)), day(10, 2, 2022));
  ASSERT_TRUE(o.darf);
  Darf d = *o.darf;
  d.DF_REFER = "1234567890123456";
  reports::PrintDevice dev;
  printDarf(dev, d, tax::edition2022(), DarfSheet::Plain, 1);
  auto pages = reports::paginate(dev.bytes());
  ASSERT_EQ(pages.size(), 1u);
  const std::string got = reports::pageText(pages[0]);
  std::ifstream in(std::string(DARF_GOLDEN_DIR) + "/darf_typed_plain.txt", std::ios::binary);
  std::stringstream want;
  want << in.rdbuf();
  if (want.str() != got) std::ofstream(std::string(DARF_GOLDEN_DIR) + "/darf_typed_plain.got.txt") << got;
  EXPECT_EQ(got, want.str()) << "see darf_typed_plain.got.txt";
  EXPECT_EQ(jobName(d, "22"), "Darf 2089 - 12-2021 - CONSTRUTORA LTDA");
}

TEST(DarfOwner, TheMonthlyTablesPersonsDecideWhoseDarfItIs) {
  ReturnBuilder b;
  b.dependant(1, 21, "11144477735");
  tax::CalcResult calc;
  tax::LeaoGrid holder, dependant;
  dependant.cpfDepen = "11144477735";
  EXPECT_EQ(darfOwner(calc), DarfOwner::Holder);  // no rows: the holder's
  calc.leao.grids = {holder};
  EXPECT_EQ(darfOwner(calc), DarfOwner::Holder);
  calc.leao.grids = {dependant};
  EXPECT_EQ(darfOwner(calc), DarfOwner::Dependant);
  calc.leao.grids = {holder, dependant};
  EXPECT_EQ(darfOwner(calc), DarfOwner::Ask);

  EXPECT_TRUE(dependantFaults(b.data, calc, "111.444.777-35").empty());
  EXPECT_EQ(dependantFaults(b.data, calc, "22255588846"), std::vector<std::string>{"CPF não cadastrado como dependente"});
  EXPECT_FALSE(dependantFaults(b.data, calc, "11144477736").empty());  // wrong check digits
  calc.leao.grids = {holder};
  EXPECT_EQ(dependantFaults(b.data, calc, "11144477735"), std::vector<std::string>{"Esse dependente não tem rendimentos!"});
}

}  // namespace
}  // namespace tx::payments
