// The cash book's pages: page numbers, the opening and closing terms of a whole year, monthly
// totals with the deficit lines, the balance carried in, the page break and the fill line.
#include <gtest/gtest.h>

#include <sstream>

#include "tx/payments/cash_book.h"
#include "tx/reports/page_render.h"
#include "tx/store/codepage.h"
#include "tx/store/layouts.h"

namespace tx::payments {
namespace {

Date day(int m, int d) { return *Date::ymd(2021, m, d); }
Decimal num(const char* v) { return *Decimal::parse(v); }

BookOwner owner() {
  BookOwner w;
  w.name = "JOSE DA SILVA";
  w.cpf = "52998224725";
  w.TIPOEND = "RUA";
  w.ENDERECO = "DAS FLORES";
  w.NUMERO = "10";
  w.BAIRRO = "CENTRO";
  w.CEP = "01001-000";
  w.MUNICIPIO = "SAO PAULO";
  w.UF = "SP";
  w.DDDTEL = "11";
  w.TELEFO = "912345678";
  w.EMAIL = "jose@example.com";
  return w;
}

// January: a receipt of 1,000.00 and an expense of 200.00; March: 300.00 in, 450.00 out.
std::vector<BookEntry> year() {
  return {{day(3, 9), "Aluguel da sala", num("450"), true, {}},
          {day(1, 5), "Consulta paciente A", num("1000"), false, {}},
          {day(1, 20), "Material de escritorio", num("200"), true, {}},
          {day(3, 2), "Consulta paciente B", num("300"), false, {}},
          {Date(), "Sem data", num("999"), false, {}}};
}

std::vector<std::string> rows(const reports::Page& p) {
  std::vector<std::string> v;
  std::istringstream in(reports::pageText(p));
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

std::vector<reports::Page> print(const std::vector<BookEntry>& entries, const BookOptions& o, int* count = nullptr) {
  reports::PrintDevice device;
  int n = printCashBook(device, entries, owner(), o);
  if (count) *count = n;
  return reports::paginate(device.bytes());
}

// The row holding `text`, or -1.
int rowOf(const std::vector<std::string>& page, const std::string& text) {
  for (size_t i = 0; i < page.size(); ++i)
    if (page[i].find(text) != std::string::npos) return int(i);
  return -1;
}

TEST(CashBook, AWholeYearOpensAndClosesWithItsTermsAndNumbersTheBodyFromTwo) {
  int count = 0;
  auto pages = print(year(), BookOptions{}, &count);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(count, 3);
  auto opening = rows(pages[0]), body = rows(pages[1]), closing = rows(pages[2]);
  EXPECT_EQ(opening[2], std::string(19, ' ') + "LIVRO CAIXA (Lei Numero 9.250/95 , art. 18)         Pag. 001");
  EXPECT_NE(rowOf(opening, "T E R M O   D E   A B E R T U R A"), -1);
  EXPECT_EQ(opening[16], "     Este livro contem 3 folhas numeradas sequencialmente de 1 a 3 e");
  EXPECT_EQ(opening[17], "     servira para lancar as receitas e despesas de trabalho nao assalariado,");
  EXPECT_EQ(opening[18], "     no ano calendario 2021, de que trata o artigo 18 da Lei numero 9.250/95,");
  EXPECT_EQ(opening[19], "     do contribuinte abaixo identificado:");
  EXPECT_EQ(opening[22], "     JOSE DA SILVA  CPF nro 529.982.247-25");
  EXPECT_EQ(opening[23], "     RUA DAS FLORES, 10 CENTRO");
  EXPECT_EQ(opening[24], "     01001-000 - SAO PAULO SP");
  EXPECT_EQ(opening[25], "     TEL:(11)912345678  Email jose@example.com");
  EXPECT_EQ(opening[38], std::string(18, ' ') + std::string(50, '_'));
  EXPECT_EQ(opening[39], std::string(18, ' ') + "JOSE DA SILVA");

  EXPECT_NE(body[1].find("Livro Caixa de JOSE DA SILVA"), std::string::npos);
  EXPECT_EQ(body[1].substr(70), " Pag. 002");

  EXPECT_EQ(closing[2].substr(19), "LIVRO CAIXA (Lei Numero 9.250/95 , art. 18)         Pag. 003");
  EXPECT_NE(rowOf(closing, "T E R M O   D E   E N C E R R A M E N T O"), -1);
  EXPECT_EQ(closing[16], "     Este livro contem 3 folhas numeradas sequencialmente de 1 a 3 e");
  EXPECT_EQ(closing[17], "     no ano calendario 2021, de que trata o artigo 18 da Lei numero 9.250/95,");
  EXPECT_EQ(closing[18], "     serviu para lancar as receitas e despesas de trabalho nao assalariado,");
  EXPECT_EQ(closing[22], "     JOSE DA SILVA  CPF nro 529.982.247-25");
}

TEST(CashBook, MonthsInDateOrderWithTotalsAndTheDeficitInTheExpensesColumn) {
  auto pages = print(year(), BookOptions{});
  auto body = rows(pages[1]);
  const int jan = rowOf(body, "Consulta paciente A");
  ASSERT_GT(jan, 5);
  EXPECT_EQ(body[size_t(jan)].substr(4, 8), "05/01/21");
  EXPECT_EQ(body[size_t(jan)].substr(52), "     1.000,00");
  EXPECT_EQ(body[size_t(jan) + 1].substr(66), "       200,00");
  EXPECT_EQ(rowOf(body, "Sem data"), -1);
  // January: 800.00 left.
  const int janTotals = rowOf(body, "Totais do Mes");
  EXPECT_EQ(body[size_t(janTotals)].substr(52), "     1.000,00        200,00");
  EXPECT_EQ(body[size_t(janTotals) + 1].substr(13, 12), "Saldo do Mes");
  EXPECT_EQ(body[size_t(janTotals) + 1].substr(52), "       800,00");
  // March: 300.00 in, 450.00 out -> a deficit of 150.00 in the expenses column; 650.00 carried.
  const int march = rowOf(body, "Consulta paciente B");
  ASSERT_GT(march, janTotals);
  EXPECT_LT(rowOf(body, "Consulta paciente B"), rowOf(body, "Aluguel da sala"));
  const int deficit = rowOf(body, "Deficit do Mes");
  ASSERT_GT(deficit, march);
  EXPECT_EQ(body[size_t(deficit)].size(), 79u);
  EXPECT_EQ(body[size_t(deficit)].substr(52), std::string(14, ' ') + "       150,00");
  EXPECT_EQ(body[size_t(deficit) + 1].substr(13, 15), "Saldo Acumulado");
  EXPECT_EQ(body[size_t(deficit) + 1].substr(52), "       650,00");
}

TEST(CashBook, OneMonthHasNoTermsNumbersFromOneAndCarriesTheEarlierBalance) {
  BookOptions o;
  o.MES_INIC = o.MES_FINAL = 3;
  o.AVANCA_PAG = true;
  o.CALC_SALD = true;
  o.previousBalance = num("-1250.50");
  auto pages = print(year(), o);
  ASSERT_EQ(pages.size(), 1u);
  auto p = rows(pages[0]);
  EXPECT_EQ(rowOf(p, "T E R M O"), -1);
  EXPECT_EQ(p[1].substr(55), "Ref. Mar/2021 Pag. 001");
  const int carried = rowOf(p, "Saldo Anterior");
  ASSERT_GT(carried, 0);
  EXPECT_EQ(p[size_t(carried)].substr(4, 8), "01/03/21");
  EXPECT_EQ(p[size_t(carried)].substr(52), std::string(14, ' ') + "     1.250,50");
  EXPECT_EQ(rowOf(p, "Consulta paciente A"), -1);
  // -1,250.50 - 150.00 = -1,400.50.
  const int accumulated = rowOf(p, "Deficit Acumulado");
  ASSERT_GT(accumulated, carried);
  EXPECT_EQ(p[size_t(accumulated)].substr(66), "     1.400,50");
  // The fill line cancels the page's empty part down to line 51, before the totals.
  EXPECT_EQ(p[size_t(carried) + 3].substr(0, 8), "     ---");
  EXPECT_EQ(rowOf(p, "Totais do Mes"), 53);
  EXPECT_EQ(p[51].find_first_not_of(' '), p[50].find_first_not_of(' '));
}

TEST(CashBook, APageHoldsFiftyLinesAndTheNextRepeatsTheHeader) {
  std::vector<BookEntry> many;
  for (int i = 0; i < 60; ++i) many.push_back({day(2, 1 + i % 28), "Recibo " + std::to_string(i), num("10"), false, {}});
  BookOptions o;
  o.MES_INIC = 2;
  o.MES_FINAL = 4;
  auto pages = print(many, o);
  ASSERT_EQ(pages.size(), 2u);
  auto first = rows(pages[0]), second = rows(pages[1]);
  EXPECT_EQ(first.size(), 51u);  // rows 0-49 and the divider after line 49
  EXPECT_EQ(first.back(), std::string(79, '-'));
  EXPECT_EQ(second[1].substr(70), " Pag. 002");
  EXPECT_EQ(rowOf(second, "Totais do Mes") - rowOf(second, "Data       Descricao") > 10, true);
  EXPECT_NE(second[size_t(rowOf(second, "Totais do Mes"))].find("600,00"), std::string::npos);
}

TEST(CashBook, NothingToPrintWritesNothing) {
  reports::PrintDevice device;
  BookOptions o;
  o.MES_INIC = o.MES_FINAL = 7;
  EXPECT_EQ(printCashBook(device, year(), owner(), o), 0);
  EXPECT_TRUE(device.empty());
}

TEST(CashBookSources, TheNormalBookTakesDatedReceiptsAndExpensesOfACashBookReturn) {
  ReturnData d;
  d.cpf = "52998224725";
  d.add(9).set("NOMECONTR", "JOSE");
  d.add(1).set("CAL_AUTO", Decimal(3));
  auto row = [&](const char* kind, const char* text, int value, Date date) {
    Record& r = d.add(2);
    r.set("I1_1", kind);
    r.set("I1_2", text);
    r.set("I1_4", Decimal(value));
    r.set("DT_LC", date);
  };
  row("F", "Recibo", 100, day(1, 2));
  row("L", "Despesa", 30, day(1, 3));
  row("J", "Empresa", 5000, Date());
  auto v = normalBookEntries(d);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_FALSE(v[0].expense);
  EXPECT_TRUE(v[1].expense);
  EXPECT_EQ(v[1].value, Decimal(30));
  d.tables[1][0].set("CAL_AUTO", Decimal(1));
  EXPECT_TRUE(normalBookEntries(d).empty());
}

TEST(CashBookSources, TheRuralBookCountsTheSharedPropertiesShareAndDetailsTheDetailedMode) {
  ReturnData d;
  d.cpf = "52998224725";
  d.add(15).set("TIPO_LANCA", Decimal(3));
  d.add(16).set("I2R_04", Decimal(50));
  auto row = [&](int property) {
    Record& r = d.add(19);
    r.set("DT_LC", day(4, 1));
    r.set("DESCR", "Venda de gado");
    r.set("VALOR", *Decimal::parse("1000.01"));
    r.set("NROIMO", Decimal(property));
    r.set("TIPODOC", Decimal(1));
    r.set("NUM_DOC", "123");
    r.set("ID_PARTIC", "11.222.333/0001-81");
    r.set("COD_CONTA", Decimal(7));
  };
  row(1);
  row(2);  // beyond the list: whole
  auto v = ruralBookEntries(d);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].value, *Decimal::parse("500.01"));
  EXPECT_EQ(v[1].value, *Decimal::parse("1000.01"));
  EXPECT_TRUE(v[0].detail.empty());
  d.tables[15][0].set("TIPO_LANCA", Decimal(2));
  v = ruralBookEntries(d);
  EXPECT_EQ(v[0].value, *Decimal::parse("1000.01"));
  EXPECT_EQ(v[0].detail, "    cpf/cnpj:11.222.333/0001-81  N.Fiscal 123                  Banco 7   Imo 1");
  d.tables[15][0].set("TIPO_LANCA", Decimal(1));
  EXPECT_TRUE(ruralBookEntries(d).empty());
}

// The rural book of report type 4, then (when asked) the activity's months on a page of their own.
TEST(CashBook, TheRuralBookIsFollowedByTheActivitysMonthlySummaryWhenAsked) {
  ReturnData d;
  d.cpf = "52998224725";
  d.add(9).set("TEMRURAL", "S");
  Record& act = d.add(15);
  act.set("TIPO_LANCA", Decimal(3));
  act.set("I3_03OR", num("1000.00"));
  act.set("I3_03OD", num("250.00"));
  act.set("I4R_01", num("1000.00"));
  act.set("I4R_02", num("250.00"));
  Record& e = d.add(19);
  e.set("DT_LC", day(3, 4));
  e.set("DESCR", "Venda de milho");
  e.set("VALOR", num("1000.00"));
  for (bool resumo : {false, true}) {
    reports::PrintDevice dev;
    reports::PageSettings s;
    s.QUEIMP = 4;
    reports::DeclarationPrinter p(dev, s, {&d, nullptr, nullptr});
    BookOptions o;
    o.IMPR_RESU = resumo;
    LIVRO_CAIXA(p, o);
    const auto pages = reports::paginate(dev.bytes());
    ASSERT_FALSE(pages.empty());
    const std::string book = reports::pageText(pages[pages.size() - (resumo ? 2 : 1)]);
    EXPECT_NE(book.find("T E R M O   D E   E N C E R R A M E N T O"), std::string::npos) << resumo;
    const std::string t = cp850ToUtf8(dev.bytes());
    EXPECT_EQ(t.find("RECEITA BRUTA MENSAL") != std::string::npos, resumo);
    if (!resumo) continue;
    auto last = rows(pages.back());
    int march = rowOf(last, "Mar");
    ASSERT_GE(march, 0) << reports::pageText(pages.back());
    EXPECT_NE(last[size_t(march)].find("1.000,00"), std::string::npos);
    EXPECT_NE(last[size_t(march)].find("250,00"), std::string::npos);
    EXPECT_GE(rowOf(last, "ATIVIDADE RURAL - BRASIL"), 0);
  }
}

}  // namespace
}  // namespace tx::payments
