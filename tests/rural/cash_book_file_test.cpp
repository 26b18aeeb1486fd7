// The rural cash-book export file read into a return.
#include <gtest/gtest.h>

#include "rural_fixture.h"
#include "tx/rural/cash_book_file.h"

namespace tx::rural::test {
namespace {

// A fixed-position line: `fields` placed at their 1-based columns.
std::string placed(std::initializer_list<std::pair<size_t, std::string>> fields) {
  std::string l(300, ' ');
  for (const auto& [at, text] : fields) l.replace(at - 1, text.size(), text);
  return l;
}

std::string backupFile() {
  return placed({{1, "01"}}) + "\r\n" +
         placed({{1, "03"}, {4, "05032021"}, {12, "1"}, {20, "VENDA NF 123"}, {275, "0000000150000"}}) + "\r\n" +
         placed({{1, "03"}, {4, "06032021"}, {12, "2"}, {20, "ADUBO"}, {275, "0000000032055"}}) + "\r\n" +
         placed({{1, "03"}, {4, "07032021"}, {12, "9"}, {20, "ESTORNO"}, {275, "0000000000100"}}) + "\r\n" +
         placed({{1, "04"}, {3, "C"}, {4, "0000000150000"}, {17, "0000000032055"}, {30, "0000000010000"},
                 {43, "0000000020000"}}) + "\r\n" +
         placed({{1, "07"}, {3, "123456"}, {23, "12345678"}, {31, "SITIO NOVO"}, {91, "MG"}}) + "\r\n";
}

TEST(RuralCashBook, EntriesMonthsAdvancesAndPropertiesOfABackup) {
  const CashBookParse p = parseRuralCashBook(backupFile());
  ASSERT_TRUE(p.ok) << p.error;
  ReturnBuilder b = lcdprReturn();
  b.data.tables[16].clear();
  applyRuralCashBook(p.file, b.data);
  const auto& e = b.data.tables[19];
  ASSERT_EQ(e.size(), 2u);  // type 9 is skipped
  EXPECT_EQ(e[0].date("DT_LC"), day(5, 3, 2021));
  EXPECT_EQ(e[0].num("VALOR"), D("1500"));
  EXPECT_EQ(e[0].num("TIPODOC"), D("1"));
  EXPECT_EQ(e[0].str("NUM_DOC"), "NF 123");
  EXPECT_EQ(e[1].str("TIPOCR"), "D");
  EXPECT_EQ(e[1].num("VALOR"), D("320.55"));
  const Record& a = b.data.tables[15].front();
  EXPECT_EQ(a.num("I3_03OR"), D("1500"));
  EXPECT_EQ(a.num("I3_03OD"), D("320.55"));
  EXPECT_EQ(a.num("I5_09"), D("200"));
  EXPECT_EQ(a.num("I5_10"), D("100"));
  EXPECT_EQ(a.num("TIPO_LANCA"), D("2"));
  ASSERT_EQ(b.data.tables[16].size(), 1u);
  EXPECT_EQ(b.data.tables[16][0].str("I2R_01"), "SITIO NOVO");
  EXPECT_EQ(b.data.tables[16][0].str("UF_IMR"), "MG");
}

TEST(RuralCashBook, TheFinalResultKindAndABadLine) {
  std::string text = "IRARURAL\r\n" + placed({{1, "04"}, {3, "A"}, {43, "0000000010000"}, {56, "0000000020000"}});
  CashBookParse p = parseRuralCashBook(text);
  ASSERT_TRUE(p.ok);
  EXPECT_TRUE(p.file.finalResult);
  EXPECT_EQ(p.file.I5_09, D("200"));
  EXPECT_EQ(p.file.I5_10, D("100"));
  p = parseRuralCashBook(placed({{1, "03"}, {4, "31022021"}, {12, "1"}}));
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.error, "Linha 1: data \"31022021\" inválida");
  p = parseRuralCashBook(placed({{1, "04"}, {3, "B"}, {4, "12A"}}));
  EXPECT_EQ(p.error, "Linha 1: valor \"12A\" nas posições 4-16");
}

}  // namespace
}  // namespace tx::rural::test
