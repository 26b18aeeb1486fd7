// Decimal arithmetic, DESPREZA, dates and code page conversion.
#include <gtest/gtest.h>

#include "tx/store/codepage.h"
#include "tx/store/date.h"
#include "tx/store/decimal.h"
#include "tx/store/record.h"

namespace tx {
namespace {

Decimal D(const char* s) { return *Decimal::parse(s); }

TEST(Decimal, ParsesAndFormatsExactly) {
  struct Case { const char* in; int decimals; const char* out; } cases[] = {
      {"0.1", 2, "0.10"},       {"-1234.565", 2, "-1234.57"}, {"1234.564999", 2, "1234.56"},
      {"  7 ", 0, "7"},         {"+3.5", 0, "4"},             {"-3.5", 0, "-4"},
      {"0.000000005", 8, "0.00000001"}, {"99999999999999.99", 2, "99999999999999.99"},
      {"-0.001", 2, "0.00"},    {"12.5000", -1, "12.5"},
  };
  for (auto& c : cases) EXPECT_EQ(D(c.in).toString(c.decimals), c.out) << c.in;
  for (const char* bad : {"", "1.2.3", "12a", "-", ".", "1,5"}) EXPECT_FALSE(Decimal::parse(bad)) << bad;
  EXPECT_EQ(*Decimal::parseBr("1.234,56"), D("1234.56"));
}

TEST(Decimal, ArithmeticHasNoBinaryFractionError) {
  Decimal sum;
  for (int i = 0; i < 10; ++i) sum += D("0.1");
  EXPECT_EQ(sum, Decimal(1));
  EXPECT_EQ((D("5711.98") * D("0.275")).toString(), "1570.7945");
  EXPECT_EQ((Decimal(10) / Decimal(3)).toString(8), "3.33333333");
  EXPECT_EQ(Decimal(10) / Decimal(), Decimal());
}

TEST(Decimal, DesprezaRoundsAtFourthPlaceThenCuts) {
  // 1570.7945 -> 1570.79 (cut, not rounded up to .80)
  EXPECT_EQ(DESPREZA(D("1570.7945"), 15), D("1570.79"));
  // 0.009999 rounds to 0.0100 at the 4th place, then cuts to 0.01
  EXPECT_EQ(DESPREZA(D("0.009999"), 15), D("0.01"));
  EXPECT_EQ(DESPREZA(D("-2.34567"), 15), D("-2.34"));
  EXPECT_EQ(DESPREZA(D("2.994"), 15, 0), D("2"));
  EXPECT_EQ(DESPREZA(D("2.995"), 15, 0), D("3"));  // rounds to 3.00 first
}

TEST(Date, StoredShownAndCalendar) {
  auto d = *Date::ymd(2022, 5, 31);
  EXPECT_EQ(d.stored(), "20220531");
  EXPECT_EQ(d.shown(), "31/05/2022");
  EXPECT_EQ(*Date::fromStored("20220531"), d);
  EXPECT_TRUE(Date::fromStored("        ")->empty());
  EXPECT_FALSE(Date::fromStored("20220230"));
  EXPECT_EQ(Date::fromShown("01/02/22")->year(), 1922);  // epoch 1900
  EXPECT_EQ(Date().shown(), "  /  /    ");
  EXPECT_EQ(d.addMonths(1).shown(), "30/06/2022");
  EXPECT_EQ(Date::ymd(2024, 1, 31)->addMonths(1).shown(), "29/02/2024");
  EXPECT_EQ(*Date::ymd(2022, 1, 1) - *Date::ymd(2021, 1, 1), 365);
  EXPECT_EQ(Date::ymd(2022, 5, 31)->weekday(), 2);  // Tuesday
  EXPECT_LT(Date(), *Date::ymd(1, 1, 1));
}

TEST(Date, AgeByCalendarDates) {
  auto born = *Date::ymd(1956, 12, 31);
  EXPECT_EQ(born.ageOn(*Date::ymd(2021, 12, 31)), 65);
  EXPECT_EQ(born.ageOn(*Date::ymd(2021, 12, 30)), 64);
  EXPECT_EQ(Date::ymd(1960, 2, 29)->ageOn(*Date::ymd(2021, 2, 28)), 60);
}

TEST(Codepage, RoundTripsPortugueseLetters) {
  std::string utf8 = "ATENÇÃO! Não será gravado: çãõéíúâêôàü ÁÉÍÓÚ";
  std::string cp = utf8ToCp850(utf8);
  EXPECT_EQ(cp.size(), utf8Length(utf8));
  EXPECT_EQ(static_cast<unsigned char>(utf8ToCp850("Ç")[0]), 0x80);
  EXPECT_EQ(static_cast<unsigned char>(utf8ToCp850("ã")[0]), 0xC6);
  EXPECT_EQ(cp850ToUtf8(cp), utf8);
  EXPECT_EQ(utf8ToCp850("€"), "?");
  EXPECT_EQ(static_cast<unsigned char>(utf8ToCp850("\xE7")[0]), 0x87);  // stray Windows-1252 ç
  EXPECT_EQ(utf8PadRight("Ação", 6), "Ação  ");
  EXPECT_EQ(utf8PadRight("Ação", 2), "Aç");
}

}  // namespace
}  // namespace tx

namespace tx {
namespace {

TEST(FieldFit, ValuesAgainstTheirFields) {
  FieldDef money{"VAL", FieldType::Numeric, 15, 2}, count{"QTD", FieldType::Numeric, 2, 0},
      name{"NOME", FieldType::Character, 4, 0}, when{"DT", FieldType::Date, 8, 0};
  struct Case { const FieldDef* f; Value v; bool fits; } cases[] = {
      {&money, *Decimal::parse("999999999999.99"), true},
      {&money, *Decimal::parse("-99999999999.99"), true},
      {&money, *Decimal::parse("1000000000000"), false},
      {&money, *Decimal::parse("1.234"), false},
      {&money, *Decimal::parse("1.230"), true},
      {&count, Decimal(99), true},
      {&count, Decimal(-9), true},
      {&count, Decimal(-10), false},
      {&name, std::string("João"), true},
      {&name, std::string("Joãoz"), false},
      {&name, std::string("João   "), true},
      {&name, Decimal(1), false},
      {&when, Date(), true},
      {&when, std::string("2022"), false},
  };
  for (auto& c : cases) {
    std::string why;
    EXPECT_EQ(fitsField(*c.f, c.v, &why), c.fits) << c.f->name << " " << why;
    if (!c.fits) {
      EXPECT_FALSE(why.empty());
    }
  }
  EXPECT_EQ(numericFieldText(money, *Decimal::parse("-1.5")), "          -1.50");
  EXPECT_EQ(numericFieldText(money, Decimal::parse("-0.001")->round(2)), "           0.00");
}

}  // namespace
}  // namespace tx
