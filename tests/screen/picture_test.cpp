// Pictures: formatting values, reading typed text back, VAL, clipboard conversions, OSC 52.
#include <gtest/gtest.h>

#include "tx/screen/picture.h"

namespace tx::screen {
namespace {

Decimal D(const char* s) { return *Decimal::parse(s); }

TEST(Picture, FormatsNumbers) {
  struct Case { const char* value; const char* picture; const char* shown; } cases[] = {
      {"1234.5", "@Ez 999,999,999.99", "      1.234,50"},
      {"0", "@Ez 999,999,999.99", "              "},
      {"0", "@E 999,999,999.99", "          0,00"},
      {"1234567.891", "@E 999,999,999.99", "  1.234.567,89"},
      {"1234.5", "999,999.99", "  1,234.50"},
      {"-1234.5", "@E 999,999.99", " -1.234,50"},
      {"-5", "999", " -5"},
      {"0.5", "999.99", "  0.50"},
      {"12.5", "9999", "  13"},
      {"-12.5", "9999", " -13"},
      {"123456", "9,999", "*****"},
      {"-999", "999", "***"},
      {"1000", "@B 99999", "1000 "},
      {"0.004", "@Z 9.99", "    "},
      {"7", "@E 99", " 7"},
      {"12.5", "", "12.5"},
      {"12.5", "@E", "12,5"},
      {"0", "@Z", ""},
  };
  for (auto& c : cases) EXPECT_EQ(TRANSFORM(Value(D(c.value)), c.picture), c.shown) << c.value << " " << c.picture;
}

TEST(Picture, FormatsTexts) {
  struct Case { const char* value; const char* picture; const char* shown; } cases[] = {
      {"12345678909", "@R 999.999.999-99", "123.456.789-09"},
      {"12345678000195", "@R 99.999.999/9999-99", "12.345.678/0001-95"},
      {"123", "@R 999.999.999-99", "123.   .   -  "},
      {"abcdef", "999-999", "abc-ef "},
      {"joão silva", "@!", "JOÃO SILVA"},
      {"joão", "!XXX", "João"},
      {"abc", "", "abc"},
      {"abcdef", "XXX", "abc"},
  };
  for (auto& c : cases) EXPECT_EQ(TRANSFORM(Value(std::string(c.value)), c.picture), c.shown) << c.value << " " << c.picture;
}

TEST(Picture, FormatsDatesAndLogicals) {
  EXPECT_EQ(TRANSFORM(Value(*Date::ymd(2022, 5, 31)), "@D"), "31/05/2022");
  EXPECT_EQ(TRANSFORM(Value(Date()), ""), "  /  /    ");
  EXPECT_EQ(TRANSFORM(Value(true), "Y"), "S");
  EXPECT_EQ(TRANSFORM(Value(false), "Y"), "N");
  EXPECT_EQ(TRANSFORM(Value(true), "L"), "T");
}

TEST(Picture, ParsesFunctions) {
  Picture p = Picture::parse("@EZS12K! 999.99");
  EXPECT_TRUE(p.E && p.Z && p.K && p.upper);
  EXPECT_EQ(p.scroll, 12);
  EXPECT_EQ(p.tmpl, U"999.99");
  Picture q = Picture::parse("@ez");
  EXPECT_TRUE(q.E && q.Z);
  EXPECT_TRUE(q.tmpl.empty());
}

TEST(Picture, ReadsTypedTextBack) {
  auto num = [](const char* shown, const char* pic) { return std::get<Decimal>(*pictureParse(shown, pic, Value(Decimal()))); };
  EXPECT_EQ(num("      1.234,50", "@E 999,999,999.99"), D("1234.5"));
  EXPECT_EQ(num("  1,234.50", "999,999.99"), D("1234.5"));
  EXPECT_EQ(num(" -1.234,50", "@E 999,999.99"), D("-1234.5"));
  EXPECT_EQ(num("1.234,5", "@E"), D("1234.5"));
  EXPECT_EQ(num("", "999"), Decimal());
  auto text = [](const char* shown, const char* pic) { return std::get<std::string>(*pictureParse(shown, pic, Value(std::string()))); };
  EXPECT_EQ(text("123.456.789-09", "@R 999.999.999-99"), "12345678909");
  EXPECT_EQ(text("abc   ", "@!"), "ABC");
  auto date = pictureParse("31/05/2022", "", Value(Date()));
  EXPECT_EQ(std::get<Date>(*date), *Date::ymd(2022, 5, 31));
  EXPECT_TRUE(std::get<Date>(*pictureParse("  /  /    ", "", Value(Date()))).empty());
  EXPECT_FALSE(pictureParse("31/02/2022", "", Value(Date())));
  EXPECT_TRUE(std::get<bool>(*pictureParse("S", "Y", Value(false))));
}

TEST(Picture, ValStopsAtTheFirstOtherCharacter) {
  struct Case { const char* text; const char* value; } cases[] = {
      {"12,5", "12"}, {"  7.25xyz", "7.25"}, {"-3", "-3"}, {"abc", "0"}, {"", "0"}, {"1.234,56", "1.234"}, {"5.", "5"}};
  for (auto& c : cases) EXPECT_EQ(VAL(c.text), D(c.value)) << c.text;
}

TEST(Picture, ClipboardConversions) {
  EXPECT_EQ(std::get<Decimal>(clipboardToValue("12,5", Value(Decimal()), 10)), Decimal(12));
  EXPECT_EQ(std::get<std::string>(clipboardToValue("12,5", Value(std::string()), 3)), "12,");
  EXPECT_EQ(std::get<std::string>(clipboardToValue("ab", Value(std::string()), 4)), "ab  ");
  EXPECT_EQ(std::get<std::string>(clipboardToValue("ação\r\n", Value(std::string()), 3)), "açã");
  EXPECT_EQ(std::get<Date>(clipboardToValue(" 10/05/2022 ", Value(Date()), 10)), *Date::ymd(2022, 5, 10));
  EXPECT_TRUE(std::get<Date>(clipboardToValue("lixo", Value(Date()), 10)).empty());
  EXPECT_TRUE(std::get<bool>(clipboardToValue("sim", Value(false), 1)));
  EXPECT_EQ(valueToClipboard(Value(std::string("abc  "))), "abc");
  EXPECT_EQ(valueToClipboard(Value(D("1234.5")), "@E 999,999.99"), "1.234,50");
  EXPECT_EQ(valueToClipboard(Value(D("1234.5"))), "1234.5");
  EXPECT_EQ(valueToClipboard(Value(*Date::ymd(2022, 5, 10))), "10/05/2022");
}

TEST(Picture, Osc52) {
  EXPECT_EQ(base64(""), "");
  EXPECT_EQ(base64("f"), "Zg==");
  EXPECT_EQ(base64("fo"), "Zm8=");
  EXPECT_EQ(base64("foo"), "Zm9v");
  EXPECT_EQ(base64("foobar"), "Zm9vYmFy");
  EXPECT_EQ(osc52("ação"), "\x1b]52;c;" + base64("ação") + "\x07");
}

}  // namespace
}  // namespace tx::screen
