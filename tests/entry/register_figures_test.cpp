// The register's figures: footer counts and percentages, corrected amounts.
#include <gtest/gtest.h>

#include "tx/entry/register_figures.h"

namespace tx::entry {
namespace {

TEST(RegisterFigures, FooterCountsAndPercentages) {
  std::vector<RegisterRow> rows = {{"S", true, false}, {"S", true, true}, {"S", false, false}, {"N", false, true}};
  RegisterFooter f = registerFooter(rows);
  EXPECT_EQ(f.total, 4);
  EXPECT_EQ(f.delivered, 2);
  EXPECT_EQ(f.rural, 2);
  EXPECT_EQ(f.pctSimple, *Decimal::parse("75.00"));
  EXPECT_EQ(f.pctComplete, *Decimal::parse("25.00"));
  EXPECT_EQ(f.text(), "   4 Decla. 2 Entregues  75.00% Simples  25.00% Compl  2 2 3 simp. 1 comp.");
  // Thirds are rounded; a register without a model (or empty) gives 0 %, never a division by 0.
  EXPECT_EQ(registerFooter({{"S"}, {"N"}, {"N"}}).pctSimple, *Decimal::parse("33.33"));
  EXPECT_EQ(registerFooter({{""}}).text(), "   1 Decla. 0 Entregues   0.00% Simples   0.00% Compl  0 0 0 simp. 0 comp.");
}

TEST(RegisterFigures, CorrectedTaxAndRefund) {
  struct Case {
    const char* due;
    int quotas;
    const char *imposto, *restitu, *corrigi;
  } cases[] = {
      {"1000", 0, "1000", "0", "1030.50"},  // no instalment count: one quota
      {"1000", 1, "1000", "0", "1030.50"}, {"900", 3, "300", "0", "309.15"},
      {"-500", 0, "0", "500", "515.25"},    {"100", 3, "33.33", "0", "34.35"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.due) + "/" + std::to_string(c.quotas));
    Correction r = correctedAmount(*Decimal::parse(c.due), c.quotas, *Decimal::parse("3.05"));
    EXPECT_EQ(r.IMPOSTO, *Decimal::parse(c.imposto));
    EXPECT_EQ(r.RESTITU, *Decimal::parse(c.restitu));
    EXPECT_EQ(r.CORRIGI, *Decimal::parse(c.corrigi));
  }
}

TEST(RegisterFigures, MaskedSecretsSayNothingOfTheirLength) {
  EXPECT_EQ(masked(""), "");
  EXPECT_EQ(masked("abc"), "********");
  EXPECT_EQ(masked("uma senha bem comprida"), "********");
}

}  // namespace
}  // namespace tx::entry
