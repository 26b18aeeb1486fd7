// Worked DARFs of every kind: principal, due date, fine, Selic interest, the form's texts.
#include <gtest/gtest.h>

#include "return_builder.h"
#include "tx/payments/darf.h"

namespace tx::payments {
namespace {

using tax::test::D;
using tax::test::day;
using tax::test::ReturnBuilder;

// The shipped monthly Selic, 2021 and 2022.
tax::SelicTable selic() {
  const char* rates[] = {"0.15", "0.13", "0.20", "0.21", "0.27", "0.31", "0.36", "0.43", "0.44", "0.49", "0.59", "0.77",
                         "0.73", "0.76", "0.93", "0.83", "1.03", "1.02", "1.03", "1.17", "1.07", "1.02", "1.02", "1.12"};
  tax::SelicTable t;
  for (int i = 0; i < 24; ++i) t[(2021 + i / 12) * 100 + i % 12 + 1] = D(rates[i]);
  return t;
}

// A return and its computation as the DARFs read them; the computation's figures are set by
// each test.
struct Fixture {
  ReturnBuilder b;
  tax::CalcResult calc;
  DarfSource source() {
    DarfSource s;
    s.data = &b.data;
    s.calc = &calc;
    s.quotaDueDates = {day(31, 5, 2022), day(30, 6, 2022), day(29, 7, 2022), day(31, 8, 2022),
                       day(30, 9, 2022), day(31, 10, 2022), day(30, 11, 2022), day(30, 12, 2022)};
    s.selic = selic();
    return s;
  }
  Darf darf(DarfKind kind, int number, Date pay, int gain = 0) {
    DarfRequest q;
    q.kind = kind;
    q.number = number;
    q.payment = pay;
    q.gain = gain;
    DarfOutcome o = makeDarf(source(), q);
    EXPECT_TRUE(o.darf) << (o.message.empty() ? "" : o.message.front());
    return o.darf ? *o.darf : Darf{};
  }
  std::vector<std::string> refusal(DarfKind kind, int number, Date pay, int gain = 0) {
    DarfRequest q;
    q.kind = kind;
    q.number = number;
    q.payment = pay;
    q.gain = gain;
    DarfOutcome o = makeDarf(source(), q);
    EXPECT_FALSE(o.darf);
    return o.message;
  }
};

struct Expected {
  const char *due, *firstBusinessDay;
  long days;
  const char *finePercent, *fine, *interestPercent, *interest, *total, *validity;
};

void expect(const Darf& d, const Expected& x) {
  EXPECT_EQ(d.DF_VCTO.shown(), x.due);
  EXPECT_EQ(d.DDATAUTIL.shown(), x.firstBusinessDay);
  EXPECT_EQ(d.charges.days, x.days);
  EXPECT_EQ(d.charges.finePercent, D(x.finePercent));
  EXPECT_EQ(d.charges.fine, D(x.fine));
  EXPECT_EQ(d.charges.interestPercent, D(x.interestPercent));
  EXPECT_EQ(d.charges.interest, D(x.interest));
  EXPECT_EQ(d.VAL_TOTAL, D(x.total));
  EXPECT_EQ(d.validity(), x.validity);
}

TEST(DarfQuotas, OnTimeLateWithinTheMonthAndAcrossMonths) {
  Fixture f;
  f.calc.QTD_QUOTA = 8;
  f.calc.I13[37] = D("1000.00");
  struct Case { int quota; Date pay; Expected x; } cases[] = {
      // Quota 1 on its due date: no fine, no interest.
      {1, day(31, 5, 2022), {"31/05/2022", "01/06/2022", 0, "0", "0", "0", "0", "1000.00", "dia 31/05/2022"}},
      // Quota 2 on its due date: the 1 % of the payment month.
      {2, day(30, 6, 2022), {"30/06/2022", "01/07/2022", 0, "0", "0", "1", "10.00", "1010.00", "dia 30/06/2022"}},
      // Quota 3 on its due date: June's 1.02 % + 1 %.
      {3, day(29, 7, 2022), {"29/07/2022", "01/08/2022", 0, "0", "0", "2.02", "20.20", "1020.20", "dia 29/07/2022"}},
      // Quota 3 paid ahead in June: 1 %; the DARF holds until its due date.
      {3, day(15, 6, 2022), {"29/07/2022", "01/08/2022", 0, "0", "0", "1", "10.00", "1010.00", "ate 29/07/2022"}},
      // Quota 1 ten days late in the month after: 3.30 % and 1 %.
      {1, day(10, 6, 2022), {"31/05/2022", "01/06/2022", 10, "3.30", "33.00", "1", "10.00", "1043.00", "dia 10/06/2022"}},
      // Quota 1 late across months: fine capped at 20 %, June + July + 1 %.
      {1, day(15, 8, 2022), {"31/05/2022", "01/06/2022", 76, "20", "200.00", "3.05", "30.50", "1230.50", "ate 31/08/2022"}},
      // Quota 4 five days late: June, July, August + 1 %.
      {4, day(5, 9, 2022), {"31/08/2022", "01/09/2022", 5, "1.65", "16.50", "4.22", "42.20", "1058.70", "dia 05/09/2022"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("quota " + std::to_string(c.quota) + " paid " + c.pay.shown());
    Darf d = f.darf(DarfKind::Quota, c.quota, c.pay);
    EXPECT_EQ(d.DF_CODIG, "0211");
    EXPECT_EQ(d.DF_PERIODO, day(31, 12, 2021));
    EXPECT_EQ(d.IMPO_REAL, D("1000.00"));
    expect(d, c.x);
    EXPECT_EQ(d.DF_OUTR[1], "Imposto devido... R$       1.000,00");
    EXPECT_EQ(d.DF_OUTR[4], "Pagto. da quota " + std::to_string(c.quota) + " de 8 do IRPF/2022");  // 35 characters
  }
  EXPECT_EQ(f.refusal(DarfKind::Quota, 9, day(31, 5, 2022)), std::vector<std::string>{"Essa quota não existe !!"});
  f.calc.QTD_QUOTA = 2;
  EXPECT_EQ(f.refusal(DarfKind::Quota, 3, day(31, 5, 2022)), std::vector<std::string>{"Essa quota não existe !!"});
}

TEST(DarfQuotas, AStaleSelicTableIsToldAndStillGivesTheDarf) {
  Fixture f;
  f.calc.QTD_QUOTA = 1;
  f.calc.I13[37] = D("1000.00");
  // Paid in March 2023: the table ends in December 2022, January and February are missing.
  Darf d = f.darf(DarfKind::Quota, 1, day(1, 3, 2023));
  EXPECT_TRUE(d.charges.staleSelic);
  // June ... December 2022 (7.45) + 1 %.
  EXPECT_EQ(d.charges.interestPercent, D("8.45"));
  EXPECT_FALSE(f.darf(DarfKind::Quota, 1, day(15, 1, 2023)).charges.staleSelic);
}

TEST(DarfQuotas, BelowTenReaisIsNotPaid) {
  Fixture f;
  f.calc.QTD_QUOTA = 1;
  f.calc.I13[37] = D("9.99");
  Darf d = f.darf(DarfKind::Quota, 1, day(31, 5, 2022));
  EXPECT_EQ(d.DF_OUTR[2], "VALOR INFERIOR R$ 10,00 - NAO PAGAR");
  EXPECT_EQ(d.DF_OUTR[3], "SOME C/OUTROS DARFS DO MESMO CODIGO");
  EXPECT_EQ(d.notes(tax::edition2022())[0], "VALOR INFERIOR R$ 10,00 - NAO PAGAR");
  // 10.00 itself is paid.
  f.calc.I13[37] = D("10.00");
  d = f.darf(DarfKind::Quota, 1, day(31, 5, 2022));
  EXPECT_EQ(d.DF_OUTR[2], std::string(35, ' '));
  EXPECT_EQ(d.notes(tax::edition2022())[0], "");
}

TEST(DarfCarneLeao, MonthlyTaxOnTimeLateAndPartlyPaid) {
  Fixture f;
  tax::LeaoGrid g;
  g.at(3, tax::kIncome) = D("5000.00");
  g.at(3, tax::kDeductions) = D("189.59");
  g.at(3, tax::kDue) = D("600.00");
  g.at(4, tax::kDue) = D("600.00");
  g.at(4, tax::kPaid) = D("200.00");
  g.at(5, tax::kDue) = D("100.00");
  g.at(5, tax::kPaid) = D("100.00");
  f.calc.leao.grids.push_back(g);
  // March 2021 is due on 30/04/2021 (Friday); the first business day after it is 03/05 (1 May).
  struct Case { Date pay; Expected x; } cases[] = {
      {day(30, 4, 2021), {"30/04/2021", "03/05/2021", 0, "0", "0", "0", "0", "600.00", "dia 30/04/2021"}},
      {day(10, 5, 2021), {"30/04/2021", "03/05/2021", 8, "2.64", "15.84", "1", "6.00", "621.84", "dia 10/05/2021"}},
      // May 0.27 + June 0.31 + 1 %.
      {day(15, 7, 2021), {"30/04/2021", "03/05/2021", 74, "20", "120.00", "1.58", "9.48", "729.48", "ate 30/07/2021"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pay.shown());
    Darf d = f.darf(DarfKind::CarneLeao, 3, c.pay);
    EXPECT_EQ(d.DF_CODIG, "0190");
    EXPECT_EQ(d.DF_PERIODO, day(31, 3, 2021));
    expect(d, c.x);
    EXPECT_EQ(d.DF_OUTR[0], "Rendimentos... R$        5.000,00  ");
    EXPECT_EQ(d.DF_OUTR[2], "Deducoes...... R$          189,59  ");
    EXPECT_EQ(d.DF_OUTR[4], "Carne Leao do mes de Marco/2021    ");
  }
  Darf partly = f.darf(DarfKind::CarneLeao, 4, day(31, 5, 2021));
  EXPECT_EQ(partly.IMPO_REAL, D("400.00"));
  EXPECT_EQ(partly.DF_OUTR[0], std::string(35, ' '));
  EXPECT_EQ(partly.DF_OUTR[3], "Diferenca..... R$          400,00  ");
  EXPECT_EQ(partly.DF_OUTR[4], "Diferenca no C.Leao de Abril  /2021");
  EXPECT_EQ(f.refusal(DarfKind::CarneLeao, 5, day(31, 5, 2021)),
            std::vector<std::string>{"O Carnê Leão desse mês já está lançado como pago."});
  EXPECT_EQ(f.refusal(DarfKind::CarneLeao, 6, day(31, 5, 2021)),
            std::vector<std::string>{"Não há carnê Leão a pagar nesse mês."});
}

TEST(DarfLateFiling, OnePercentAMonthWithItsMinimumAndCap) {
  const tax::Edition& e = tax::edition2022();
  EXPECT_EQ(lateFilingFine(e, D("10000.00"), 2), D("200.00"));
  EXPECT_EQ(lateFilingFine(e, D("5000.00"), 1), D("165.74"));     // 50.00 -> the minimum
  EXPECT_EQ(lateFilingFine(e, D("100000.00"), 25), D("20000.00"));  // 25 % -> the cap
  EXPECT_EQ(lateFilingFine(e, D("0"), 3), D("165.74"));           // no tax due: the minimum
  EXPECT_EQ(lateFilingFine(e, D("10000.00"), 0), D("0"));

  Fixture f;
  f.calc.I13[23] = D("10000.00");
  Darf d = f.darf(DarfKind::LateFiling, 0, day(15, 7, 2022));
  EXPECT_EQ(d.DF_CODIG, "5320");
  EXPECT_EQ(d.IMPO_REAL, D("200.00"));
  EXPECT_EQ(d.VAL_TOTAL, D("200.00"));  // the fine carries no fine nor interest of its own
  EXPECT_EQ(d.DF_OUTR[0], "Multa maxima atraso        2.000,00");
  EXPECT_EQ(d.DF_OUTR[1], "Multa minima atraso          165,74");
  EXPECT_EQ(d.DF_OUTR[2], "02 meses de atraso=          200,00");
  EXPECT_EQ(d.DF_OUTR[3], "Valor da multa......         200,00");
  // Filed in January of the next year: eight months, June to January.
  EXPECT_EQ(f.darf(DarfKind::LateFiling, 0, day(16, 1, 2023)).IMPO_REAL, D("800.00"));
  EXPECT_EQ(f.darf(DarfKind::LateFiling, 0, day(1, 6, 2022)).DF_OUTR[2], "01 mes   de atraso=          100,00");
  f.refusal(DarfKind::LateFiling, 0, day(31, 5, 2022));
}

TEST(DarfCapitalGains, SaleOfTheMonthAndMovablesAbroad) {
  Fixture f;
  f.b.add(7, {{"BEM_NRO", Decimal(1)}, {"TIPO_BEM", Decimal(1)}, {"DATA_ALI", day(15, 3, 2021)},
              {"VAL_TRIBU", D("20000.00")}, {"VAL_IMPOSV", D("3000.00")}, {"VEN_PRAZO", std::string("N")}});
  f.b.add(7, {{"BEM_NRO", Decimal(2)}, {"TIPO_BEM", Decimal(2)}, {"BEMBRASIL", std::string("N")},
              {"DATA_ALI", day(10, 8, 2021)}, {"VAL_TRIBU", D("1000.00")}, {"VAL_IMPOSV", D("150.00")},
              {"IMPPAGO", D("50.00")}});
  Darf d = f.darf(DarfKind::CapitalGain, 0, day(30, 4, 2021), 1);
  EXPECT_EQ(d.number, 3);
  EXPECT_EQ(d.DF_CODIG, "4600");
  EXPECT_EQ(d.DF_PERIODO, day(15, 3, 2021));
  EXPECT_EQ(d.DF_VCTO, day(30, 4, 2021));
  EXPECT_EQ(d.VAL_TOTAL, D("3000.00"));
  EXPECT_EQ(d.DF_OUTR[0], "Ganho em Imovel                    ");
  EXPECT_EQ(d.DF_OUTR[1], "Base de calculO R$      20.000,00  ");
  EXPECT_EQ(d.DF_OUTR[4], "GCAP nro 01 em Marco    /2021      ");
  Darf abroad = f.darf(DarfKind::CapitalGain, 0, day(30, 9, 2021), 2);
  EXPECT_EQ(abroad.DF_CODIG, "8523");
  EXPECT_EQ(abroad.IMPO_REAL, D("100.00"));
  EXPECT_EQ(abroad.DF_OUTR[3], "Diferenca ......R$         100,00  ");
  EXPECT_EQ(f.refusal(DarfKind::CapitalGain, 0, day(30, 4, 2021), 7),
            std::vector<std::string>{"Não existe ganho com esse número"});
}

TEST(DarfVariableIncome, CommonOperationsAndFundsOfTheMonth) {
  Fixture f;
  auto line = [&](int n, const char* mark, const char* may) {
    f.b.add(7, {{"RVAR_NRO", Decimal(n)}, {"DAY_TRADE", std::string(mark)}, {"REC_MES05", D(may)}});
  };
  line(16, "1", "10000.00");
  line(27, "1", "1500.00");
  line(28, "1", "0");
  line(3, "3", "2000.00");
  line(5, "3", "400.00");
  line(6, "3", "100.00");
  Darf stocks = f.darf(DarfKind::VariableIncome, 5, day(30, 6, 2021));
  EXPECT_EQ(stocks.DF_CODIG, "6015");
  EXPECT_EQ(stocks.DF_VCTO, day(30, 6, 2021));
  EXPECT_EQ(stocks.DF_PERIODO, day(31, 5, 2021));
  EXPECT_EQ(stocks.IMPO_REAL, D("1500.00"));
  EXPECT_EQ(stocks.DF_OUTR[4], "Ganho em R. variavel Maio     /2021");
  Darf funds = f.darf(DarfKind::InvestmentFund, 5, day(30, 6, 2021));
  EXPECT_EQ(funds.IMPO_REAL, D("300.00"));
  EXPECT_EQ(funds.DF_OUTR[4], "Pago menor Fundo InvesMaio    /2021");
  EXPECT_EQ(f.refusal(DarfKind::VariableIncome, 6, day(30, 6, 2021)),
            std::vector<std::string>{"Não há Ganho em Renda Variável a pagar nesse mês."});
  Fixture none;
  EXPECT_EQ(none.refusal(DarfKind::VariableIncome, 5, day(30, 6, 2021)),
            std::vector<std::string>{"Esse contribuinte não tem Ganho em Renda Variável"});
}

TEST(DarfDonations, EachDonationOfTheFundUpToTheDeadline) {
  Fixture f;
  Record& r = f.b.payment(39, "1000.00");
  r.set("I6_1", std::string("FUNDO MUNICIPAL DOS DIREITOS DA CRIANCA"));
  r.set("I6_2", std::string("11.222.333/0001-81"));
  f.b.payment(49, "500.00", "100.00").set("I6_1", std::string("FUNDO NACIONAL DO IDOSO"));
  Darf eca = f.darf(DarfKind::ChildrenFund, 1, day(31, 5, 2022));
  EXPECT_EQ(eca.DF_CODIG, "3351");
  EXPECT_EQ(eca.DF_VCTO, day(31, 5, 2022));
  EXPECT_EQ(eca.IMPO_REAL, D("1000.00"));
  EXPECT_EQ(eca.DF_REFER.size(), 16u);
  EXPECT_EQ(eca.DF_REFER.substr(0, 14), "11222333000181");
  EXPECT_EQ(eca.DF_OUTR[1], "Fundo Municipal                    ");
  Darf elderly = f.darf(DarfKind::ElderlyFund, 1, day(20, 5, 2022));
  EXPECT_EQ(elderly.DF_CODIG, "9090");
  EXPECT_EQ(elderly.IMPO_REAL, D("400.00"));
  EXPECT_EQ(elderly.DF_OUTR[1], "Fundo Nacional                     ");
  auto late = f.refusal(DarfKind::ChildrenFund, 1, day(1, 6, 2022));
  ASSERT_FALSE(late.empty());
  EXPECT_EQ(late[0], "O pagamento do Darf de doação para o ECA só é permitido");
  Fixture none;
  EXPECT_EQ(none.refusal(DarfKind::ElderlyFund, 1, day(31, 5, 2022)),
            std::vector<std::string>{"Não existe doação para o Idoso nesse CPF!"});
  // The payment site does not take the funds' donations.
  EXPECT_EQ(siteValues(eca, f.b.data).refusal, "O código para doação para o ECA ou IDOSO somente no IRPF");
}

TEST(DarfForeignCash, TaxLeftOnCashSales) {
  Fixture f;
  f.b.add(7, {{"BEM_NRO", Decimal(3)}, {"TIPO_BEM", Decimal(5)}, {"VAL_IMPOSV", D("150.00")}, {"IMPPAGO", D("20.00")}});
  Darf d = f.darf(DarfKind::ForeignCash, 0, day(31, 5, 2022));
  EXPECT_EQ(d.DF_CODIG, "8960");
  EXPECT_EQ(d.IMPO_REAL, D("130.00"));
  EXPECT_EQ(d.DF_OUTR[0], "Ganho capital moeda especie        ");
  Fixture none;
  EXPECT_EQ(none.refusal(DarfKind::ForeignCash, 0, day(31, 5, 2022)),
            std::vector<std::string>{"Não há DARF a pagar nesse ganho"});
}

TEST(DarfJobName, KindPeriodAndTheNameReducedToLettersDigitsAndBlanks) {
  Fixture f;
  f.calc.QTD_QUOTA = 8;
  f.calc.I13[37] = D("100.00");
  f.b.reg().set("NOMECONTR", std::string("ANA ../../etc/passwd MARIA/..\\SOUZA"));
  Darf d = f.darf(DarfKind::Quota, 3, day(29, 7, 2022));
  const std::string one = jobName(d, "22");
  EXPECT_EQ(one.find('/'), std::string::npos) << one;
  EXPECT_EQ(one.find(".."), std::string::npos) << one;
  EXPECT_EQ(one.find('\\'), std::string::npos) << one;
  EXPECT_EQ(one.rfind("Darf Quota 3 do IRPF2022 - ANA ", 0), 0u) << one;
  EXPECT_EQ(jobName(d, "22", 5).rfind("Darf Quotas 3 ate 5 do IRPF2022 - ", 0), 0u);
  f.b.reg().set("NOMECONTR", std::string("JOSÉ DA SILVA"));
  EXPECT_EQ(jobName(f.darf(DarfKind::Quota, 1, day(31, 5, 2022)), "22"), "Darf Quota 1 do IRPF2022 - JOSE SILVA");
}

TEST(DarfSite, TheTextsHandedToThePaymentSite) {
  Fixture f;
  f.calc.QTD_QUOTA = 8;
  f.calc.I13[37] = D("1234.56");
  f.b.reg().set("NASCIMENTO", day(2, 3, 1970));
  Darf d = f.darf(DarfKind::Quota, 3, day(29, 7, 2022));
  SiteHandOver h = siteValues(d, f.b.data);
  ASSERT_TRUE(h.values);
  EXPECT_EQ(h.values->cpf, "123.456.789-09");
  EXPECT_EQ(h.values->birthDate, "02/03/1970");
  EXPECT_EQ(h.values->code, "0211 - 01");
  EXPECT_EQ(h.values->principal, "1234,56");  // no thousands separator
  EXPECT_EQ(h.values->interest, "24,93");     // 2.02 % cut after two decimals
  EXPECT_EQ(h.values->total, "1259,49");
  EXPECT_EQ(h.values->period, "12/2021");
  EXPECT_EQ(h.values->observation, "Pagto. da quota 3 de 8 do IRPF/2022");
  EXPECT_NE(siteText(*h.values).find("Codigo: 0211 - 01\n"), std::string::npos);
}

}  // namespace
}  // namespace tx::payments
