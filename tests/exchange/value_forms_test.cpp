// The value forms of the official program's document.
#include "tx/exchange/value_forms.h"

#include <gtest/gtest.h>

namespace tx::exchange {
namespace {

Decimal D(const char* s) {
  return *Decimal::parse(s);
}

TEST(ValueForms, NumbersByKind) {
  struct Case {
    const char* value;
    NumberForm form;
    const char* text;
  };
  const Case cases[] = {
      {"1234.5", NumberForm::Amount, "1.234,50"},
      {"1234567890.12", NumberForm::Amount, "1.234.567.890,12"},
      {"0.005", NumberForm::Amount, "0,01"},  // rounded to cents
      {"0.004", NumberForm::Amount, ""},      // rounds to zero: empty
      {"0", NumberForm::Amount, ""},
      {"-52.3", NumberForm::Amount, "-52,30"},
      {"999.99", NumberForm::Amount, "999,99"},
      {"1234", NumberForm::Integer, "1.234"},
      {"0", NumberForm::Integer, "0"},
      {"12", NumberForm::Months, "12,0"},
      {"0", NumberForm::Months, "0"},
      {"1234", NumberForm::Plain, "1234"},
      {"0", NumberForm::Plain, "0"},
      {"0.15", NumberForm::Rate, "0,150000"},
      {"0", NumberForm::Rate, ""},
      {"100", NumberForm::Percentage, "100,000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(CONVNRO(D(c.value), c.form), c.text) << c.value;
}

TEST(ValueForms, TransliterationLeavesPlainAscii) {
  EXPECT_EQ(CONVCAR("JOÃO & FILHOS"), "JOAO e FILHOS");
  EXPECT_EQ(CONVCAR("Rua \"Nova\" #5 <b>_x"), "Rua  Nova   5 -b--x");
  EXPECT_EQ(CONVCAR("Conceição Ñandú"), "Conceicao  andu");
  EXPECT_EQ(CONVCAR(""), " ");
  EXPECT_EQ(CONVCAR("ABC   "), "ABC");
  // Control characters never reach an attribute.
  EXPECT_EQ(plainAscii("A\tB\x01"
                       "C\n"),
            "A B C ");
}

TEST(ValueForms, TextModes) {
  EXPECT_EQ(POEASPAS("  José  ", TextForm::Transliterated), "Jose");
  EXPECT_EQ(POEASPAS("  7 ", TextForm::TwoDigits), "07");
  EXPECT_EQ(POEASPAS("12", TextForm::TwoDigits), "12");
  EXPECT_EQ(POEASPAS("", TextForm::Stored, true), "...");
  EXPECT_EQ(POEASPAS("  ", TextForm::Stored), "");
  EXPECT_EQ(SEMPONTO("A.B,C/D\\E(F)"), "A B C D E F ");
}

TEST(ValueForms, MasksAndDates) {
  EXPECT_EQ(cpfMask("12345678909"), "123.456.789-09");
  EXPECT_EQ(cpfMask(""), "   .   .   -  ");
  EXPECT_EQ(cnpjMask("11222333000181"), "11.222.333/0001-81");
  EXPECT_EQ(documentMask("11222333000181"), "11.222.333/0001-81");
  EXPECT_EQ(documentMask("12345678909"), "123.456.789-09");
  EXPECT_EQ(cepMask("01310100"), "01310-100");
  EXPECT_EQ(dateForm(*Date::ymd(2022, 5, 10)), "10/05/2022");
  EXPECT_EQ(dateForm(Date()), "  /  /    ");
  EXPECT_EQ(dateTimeForm(*Date::ymd(2022, 4, 1), 13 * 3600 + 5 * 60 + 9), "01/04/2022 13:05:09");
  EXPECT_STREQ(monthElement(3), "marco");
  EXPECT_STREQ(monthName(12), "Dezembro");
  EXPECT_EQ(monthShort(2), "fev");
}

}  // namespace
}  // namespace tx::exchange
