// The printed DARF read back through the one page renderer: where each value stands.
#include <gtest/gtest.h>

#include <sstream>

#include "return_builder.h"
#include "tx/payments/darf_form.h"
#include "tx/reports/page_render.h"

namespace tx::payments {
namespace {

using tax::test::D;
using tax::test::day;

Darf quota(const char* principal, const char* fine, const char* interest) {
  Darf d;
  d.kind = DarfKind::Quota;
  d.number = 2;
  d.cpf = "12345678909";
  d.name = "JOSÉ DA SILVA";
  d.phone = "987654321";
  d.DF_CODIG = "0211";
  d.DF_PERIODO = day(31, 12, 2021);
  d.DF_VCTO = day(30, 6, 2022);
  d.DF_PGTO = day(30, 6, 2022);
  d.IMPO_REAL = D(principal);
  d.charges.fine = D(fine);
  d.charges.interest = D(interest);
  d.VAL_TOTAL = d.IMPO_REAL + d.charges.fine + d.charges.interest;
  d.DF_OUTR = {"", "Imposto devido... R$       1.000,00", "", "", "Pagto. da quota 2 de 8 do IRPF/2022"};
  return d;
}

std::vector<std::string> rows(const reports::Page& p) {
  std::vector<std::string> out;
  std::istringstream in(reports::pageText(p));
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The row holding `label`, or "".
std::string rowWith(const std::vector<std::string>& rows, const std::string& label, size_t nth = 0) {
  for (const auto& r : rows)
    if (r.find(label) != std::string::npos && nth-- == 0) return r;
  return "";
}

// The row's characters (an accented letter is one column of the page).
std::vector<std::string> columns(const std::string& row) {
  std::vector<std::string> out;
  for (size_t i = 0; i < row.size(); ++i) {
    if ((static_cast<unsigned char>(row[i]) & 0xC0) == 0x80 && !out.empty()) out.back() += row[i];
    else out.push_back(std::string(1, row[i]));
  }
  return out;
}

// The text of a row from a page column.
std::string at(const std::string& row, size_t column, size_t width) {
  auto c = columns(row);
  std::string out;
  for (size_t i = column; i < c.size() && i < column + width; ++i) out += c[i];
  return out;
}

// The page column of the first `ch` of a row.
size_t columnOf(const std::string& row, const std::string& ch) {
  auto c = columns(row);
  for (size_t i = 0; i < c.size(); ++i)
    if (c[i] == ch) return i;
  return std::string::npos;
}

TEST(DarfPlainSheet, TwoCopiesOfTheBoxWithTheValuesInTheirColumns) {
  reports::PrintDevice dev;
  printDarf(dev, quota("1000.00", "0", "10.00"), tax::edition2022(), DarfSheet::Plain, 1);
  auto pages = reports::paginate(dev.bytes());
  ASSERT_EQ(pages.size(), 1u);
  auto r = rows(pages[0]);
  // At least two copies, each a whole box.
  EXPECT_NE(rowWith(r, "07-Valor do principal", 1), "");
  EXPECT_EQ(rowWith(r, "07-Valor do principal", 2), "");
  EXPECT_EQ(r[4].substr(0, 2), " +");
  EXPECT_EQ(columns(r[4]).size(), 80u);  // columns 1 ... 79
  EXPECT_EQ(at(rowWith(r, "02-Periodo"), 66, 10), "31/12/2021");
  EXPECT_EQ(at(rowWith(r, "03-Numero"), 61, 14), "123.456.789-09");
  EXPECT_EQ(at(rowWith(r, "04-Codigo"), 66, 4), "0211");
  EXPECT_EQ(at(rowWith(r, "06-Data"), 66, 10), "30/06/2022");
  EXPECT_EQ(at(rowWith(r, "06-Data"), 2, 10), "98765-4321");
  EXPECT_EQ(at(rowWith(r, "07-Valor"), 64, 14), "      1.000,00");
  EXPECT_EQ(at(rowWith(r, "09-Valor"), 64, 14), "         10,00");
  EXPECT_EQ(at(rowWith(r, "10-Valor"), 64, 14), "      1.010,00");
  EXPECT_EQ(at(rowWith(r, "Pagto. da quota"), 2, 35), "Pagto. da quota 2 de 8 do IRPF/2022");
  EXPECT_EQ(at(rowWith(r, "Valido p/"), 2, 34), "Valido p/ pagamento dia 30/06/2022");
  EXPECT_NE(rowWith(r, "Modelo Aprovado pela IN/SRF 81/96"), "");
  // The name's accented letter counts as one column: the border after it stays at 37.
  EXPECT_EQ(columnOf(rowWith(r, "SILVA"), "+"), 37u);
  EXPECT_EQ(columnOf(rowWith(r, "Secretaria"), "+"), 37u);
}

TEST(DarfPlainSheet, BelowTenReaisAndQuotasLeftWithoutInterest) {
  reports::PrintDevice dev;
  Darf small = quota("9.99", "0", "0");
  printDarf(dev, small, tax::edition2022(), DarfSheet::Plain, 2);
  Darf open = quota("1000.00", "0", "10.00");
  open.interestLeftOpen = true;
  printDarf(dev, open, tax::edition2022(), DarfSheet::Plain, 2);
  Darf nothing = quota("0", "0", "0");
  printDarf(dev, nothing, tax::edition2022(), DarfSheet::Plain, 2);
  auto pages = reports::paginate(dev.bytes());
  ASSERT_EQ(pages.size(), 2u);  // one page a DARF; a DARF without principal prints nothing
  auto first = rows(pages[0]), second = rows(pages[1]);
  EXPECT_NE(rowWith(first, "VALOR INFERIOR R$ 10,00 - NAO PAGAR"), "");
  EXPECT_NE(rowWith(first, "SOME C/OUTROS DARFS DO MESMO CODIGO"), "");
  EXPECT_EQ(at(rowWith(second, "09-Valor"), 64, 14), std::string(14, ' '));
  EXPECT_EQ(at(rowWith(second, "10-Valor"), 64, 14), std::string(14, ' '));
  EXPECT_NE(rowWith(second, "DESDE QUE COLOQUE NO VALOR DOS"), "");
  EXPECT_NE(rowWith(second, "JUROS A CORRECAO DA SELIC"), "");
}

TEST(DarfPrePrintedForm, ValuesOnlyAtTheFormsPlaces) {
  reports::PrintDevice dev;
  printDarf(dev, quota("1000.00", "33.00", "10.00"), tax::edition2022(), DarfSheet::PrePrinted, 2, 3);
  auto pages = reports::paginate(dev.bytes());
  ASSERT_EQ(pages.size(), 1u);
  auto r = rows(pages[0]);
  const size_t top = 3 + 10;  // NDESLOC + 10
  ASSERT_GT(r.size(), top + 17);
  EXPECT_EQ(at(r[top], 66, 10), "31/12/2021");
  EXPECT_EQ(at(r[top + 2], 61, 14), "123.456.789-09");
  EXPECT_EQ(at(r[top + 4], 66, 4), "0211");
  EXPECT_EQ(at(r[top + 7], 15, 10), "98765-4321");
  EXPECT_EQ(at(r[top + 8], 3, 35), "Pagto. da quota 2 de 8 do IRPF/2022");
  EXPECT_EQ(at(r[top + 9], 66, 10), "30/06/2022");
  EXPECT_EQ(at(r[top + 11], 61, 17), "         1.000,00");
  EXPECT_EQ(at(r[top + 13], 64, 14), "         33,00");
  EXPECT_EQ(at(r[top + 17], 61, 17), "         1.043,00");
  EXPECT_EQ(r[top].find("MINISTERIO"), std::string::npos);  // no box on the official form
  // The second copy 9 lines below the first.
  EXPECT_EQ(at(r[top + 17 + 9], 66, 10), "31/12/2021");
}

}  // namespace
}  // namespace tx::payments
