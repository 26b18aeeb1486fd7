// The balance detail lists built from a computed return.
#include <gtest/gtest.h>

#include "return_builder.h"
#include "tx/tax/balance_detail.h"

namespace tx::tax::test {
namespace {

TEST(BalanceDetail, ListsOfASimplifiedReturn) {
  ReturnBuilder b;
  b.company("100000.00", "10000.00", "8000.00");
  b.payment(99, "500.00");
  CalcResult r = b.calc();
  ASSERT_EQ(r.RECEITA, D("100000.00"));
  ASSERT_EQ(r.DESPESA, D("27254.34"));  // 10,000 paid + 16,754.34 discount + 500 others

  DetailList income = B_DETAL(1, r, true);
  ASSERT_EQ(income.rows.size(), 2u);
  EXPECT_EQ(income.rows[0].DESCRICAO, "Recebido de P.Jurídica pelo Titular ");
  EXPECT_EQ(income.rows[0].PERCRECE, D("100.00"));
  EXPECT_EQ(income.rows[1].DESCRICAO, "Total dos Rendimentos Tributáveis");
  EXPECT_TRUE(income.rows[1].total);

  EXPECT_TRUE(B_DETAL(2, r, true).nothingDeclared);
  EXPECT_TRUE(B_DETAL(3, r, true).nothingDeclared);

  DetailList taxes = B_DETAL(8, r, true);
  ASSERT_EQ(taxes.rows.size(), 2u);
  EXPECT_EQ(taxes.rows[0].PERCDESP, D("36.69"));  // 10,000 / 27,254.34 = 36.6914 %
  EXPECT_EQ(taxes.rows[1].VALORDOC, D("10000.00"));

  DetailList expenses = B_DETAL(9, r, true);
  ASSERT_EQ(expenses.rows.size(), 3u);
  EXPECT_EQ(expenses.rows[0].DESCRICAO, "Valor do abatimento Padrão");
  EXPECT_EQ(expenses.rows[1].DESCRICAO, "Outros");
  EXPECT_EQ(expenses.rows[2].VALORDOC, D("17254.34"));
  // With every declared expense instead of the discount.
  DetailList all = B_DETAL(9, r, false);
  EXPECT_EQ(all.rows[0].DESCRICAO, "Contribuição previdenciária Oficial");
  EXPECT_EQ(all.rows[0].VALORDOC, D("8000.00"));

  // The wealth list is always shown.
  DetailList wealth = B_DETAL(7, r, true);
  EXPECT_FALSE(wealth.nothingDeclared);
  EXPECT_EQ(wealth.rows.front().DESCRICAO, " Valor dos Bens declarado em 2021 (+)");
  EXPECT_EQ(wealth.rows.back().DESCRICAO, " Variação Patrimonial total");
}

TEST(BalanceDetail, AccumulatedIncomeShownWithItsWithheldTax) {
  ReturnBuilder b;
  b.add(2, {{"I1_1", std::string("A")}, {"I1_11", std::string("S")}, {"TIPOCR", std::string("N")},
            {"I1_4", D("60000.00")}, {"I1_5", D("2000.00")}, {"I1_21", D("12")}, {"I1_36", std::string("03")}});
  b.add(2, {{"I1_1", std::string("A")}, {"I1_11", std::string("S")}, {"TIPOCR", std::string("S")},
            {"I1_4", D("100.00")}});
  CalcResult r = b.calc();
  EXPECT_TRUE(r.has(Notice::MixedRraOptions));
  DetailList exclusive = B_DETAL(3, r, true);
  ASSERT_EQ(exclusive.rows.size(), 2u);
  EXPECT_EQ(exclusive.rows[0].VALORDOC, D("60000.00"));  // 58,000 + 2,000 withheld
}

}  // namespace
}  // namespace tx::tax::test

namespace tx::tax::test {
namespace {

TEST(BalanceDetail, SuggestedFee) {
  // 45,300 bytes x 2.00 a thousand = 90.60, 30 minutes x 1.50 = 45.00.
  EXPECT_EQ(suggestedFee(45300, 30, D("2.00"), D("1.50"), D("100.00")), D("135.60"));
  EXPECT_EQ(suggestedFee(1000, 1, D("2.00"), D("1.50"), D("100.00")), D("100.00"));
}

}  // namespace
}  // namespace tx::tax::test

namespace tx::tax::test {
namespace {

TEST(BalanceDetail, VariableIncomeCapitalGainsAndSpouse) {
  ReturnBuilder b;
  b.company("40000.00");
  b.withTotals({{"LUCRRVA", D("1200.00")}, {"PREJRVA", D("300.00")}, {"ENTRADGP", D("90000.00")},
                {"CUSTOANO", D("70000.00")}});
  b.withRegister({{"I13_1C", D("50000.00")}, {"I13_4C", D("5000.00")}, {"I9_2", D("45000.00")},
                  {"I9_3", D("45000.00")}});
  CalcResult r = b.calc();

  DetailList variable = B_DETAL(4, r, true);
  ASSERT_EQ(variable.rows.size(), 3u);
  EXPECT_FALSE(variable.rows[0].use);
  EXPECT_TRUE(variable.rows[1].use);  // a loss is a use of money
  EXPECT_EQ(variable.rows[2].VALORDOC, D("900.00"));

  DetailList gains = B_DETAL(6, r, true);
  ASSERT_EQ(gains.rows.size(), 3u);
  EXPECT_EQ(gains.rows[0].DESCRICAO, "Total das entradas no Ganho de Capital");
  EXPECT_EQ(gains.rows[1].DESCRICAO, "Total do custo no ano dos Bens Vendidos");
  EXPECT_EQ(gains.rows[2].VALORDOC, D("90000.00"));

  DetailList spouse = spouseDetail(r, b.reg());
  ASSERT_EQ(spouse.rows.size(), 5u);
  EXPECT_EQ(spouse.rows[1].DESCRICAO, "- Total dos impostos pagos");
  EXPECT_EQ(spouse.rows[1].VALORDOC, D("-5000.00"));
  EXPECT_EQ(spouse.rows[4].DESCRICAO, "Diferença entre Rendimento e Saldo");
  EXPECT_EQ(spouse.rows[4].VALORDOC, Decimal());

  ReturnBuilder none;
  none.company("40000.00");
  CalcResult n = none.calc();
  EXPECT_TRUE(B_DETAL(4, n, true).nothingDeclared);
  EXPECT_TRUE(B_DETAL(6, n, true).nothingDeclared);
  EXPECT_TRUE(spouseDetail(n, none.reg()).nothingDeclared);
}

}  // namespace
}  // namespace tx::tax::test
