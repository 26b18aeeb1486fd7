// The batch JSON format of returns: exact numbers, defaults, errors and the dump/load round trip.
#include <gtest/gtest.h>

#include "tx/exchange/return_json.h"

namespace tx::exchange {
namespace {

const FixedClock kClock(*Date::ymd(2022, 4, 20), 10 * 3600 + 5 * 60 + 7);

TEST(ReturnJson, ReadsNumbersExactlyAndFillsBlankReturnDefaults) {
  auto parsed = parseReturns(R"({"format":"tx2022-return/1","CPF":"12345678909","tables":{
      "imp09":[{"nomecontr":"JOÃO DA SILVA"}],
      "IMP02":[{"I1_1":"1","I1_9":"0.10"},{"i1_9":1234567890.07}]}})", kClock);
  ASSERT_EQ(parsed.size(), 1u);
  ASSERT_TRUE(parsed[0].ok()) << parsed[0].error;
  const ReturnData& r = parsed[0].data;
  const Record& reg = *r.single(9);
  EXPECT_EQ(reg.str("NOMECONTR"), "JOÃO DA SILVA");
  EXPECT_EQ(reg.str("CPF"), "12345678909");
  EXPECT_EQ(reg.num("ESTATUS"), Decimal(2));
  EXPECT_EQ(reg.str("USAPADRAO"), "S");
  EXPECT_EQ(reg.date("DATAFIM"), kClock.today());
  ASSERT_EQ(r.records(2).size(), 2u);
  EXPECT_EQ(r.records(2)[0].num("I1_9"), *Decimal::parse("0.1"));
  // 1234567890.07 is not representable as a binary float; it must arrive to the cent.
  EXPECT_EQ(r.records(2)[1].num("I1_9"), *Decimal::parse("1234567890.07"));
  EXPECT_EQ(r.records(2)[1].str("CPF"), "12345678909");
  // No IMP01 given: one is made with the blank-return values.
  ASSERT_NE(r.single(1), nullptr);
  EXPECT_EQ(r.single(1)->str("CPF"), "12345678909");
}

TEST(ReturnJson, NamesTheFirstBadValue) {
  struct Case { const char* doc; const char* expect; } cases[] = {
      {R"({"format":"tx2022-return/1","CPF":"123","tables":{}})", "CPF 123"},
      {R"({"format":"x","CPF":"12345678909"})", "formato"},
      {R"({"format":"tx2022-return/1","CPF":"12345678909","tables":{"IMP99":[]}})", "IMP99"},
      {R"({"format":"tx2022-return/1","CPF":"12345678909","tables":{"IMP02":[{"NOPE":1}]}})", "NOPE"},
      {R"({"format":"tx2022-return/1","CPF":"12345678909","tables":{"IMP02":[{"I1_9":1.234}]}})", "I1_9"},
      {R"({"format":"tx2022-return/1","CPF":"12345678909","tables":{"IMP02":[{"I1_9":1e30}]}})", "I1_9"},
      {R"({"format":"tx2022-return/1","CPF":"12345678909","tables":{"IMP02":[{"I1_1":"toolong"}]}})", "I1_1"},
      {R"({"format":"tx2022-return/1","CPF":"12345678909","tables":{"IMP02":[{"DT_LC":"2022-02-30"}]}})", "DT_LC"},
      {R"({"format":"tx2022-return/1","CPF":"12345678909","tables":{"IMP02":[{"CPF":"99999999999"}]}})", "difere"},
      {R"({"format":"tx2022-return/1","CPF":"12345678909","tables":{"IMP09":[{},{}]}})", "um só registro"},
      {R"({"format":"tx2022-return/1", "CPF": )", "JSON"},
  };
  for (auto& c : cases) {
    auto parsed = parseReturns(c.doc, kClock);
    ASSERT_EQ(parsed.size(), 1u) << c.doc;
    EXPECT_NE(parsed[0].error.find(c.expect), std::string::npos) << c.doc << " -> " << parsed[0].error;
  }
}

TEST(ReturnJson, ArraysAndJsonLinesGiveOneEntryPerReturn) {
  std::string one = R"({"format":"tx2022-return/1","CPF":"11111111111"})";
  std::string two = R"({"format":"tx2022-return/1","CPF":"22222222222"})";
  EXPECT_EQ(parseReturns("[" + one + "," + two + "]", kClock).size(), 2u);
  auto lines = parseReturns(one + "\n\n" + two + "\n{bad\n", kClock);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].data.cpf, "22222222222");
  EXPECT_NE(lines[2].error.find("linha 4"), std::string::npos) << lines[2].error;
}

TEST(ReturnJson, DumpThenLoadGivesBackTheSameTables) {
  auto first = parseReturns(R"({"format":"tx2022-return/1","CPF":"12345678909","tables":{
      "IMP09":[{"NOMECONTR":"MARIA","USAPADRAO":"","ESTATUS":0}],
      "IMP01":[{"SO_REC":false}],
      "IMP02":[{"I1_1":"2","I1_9":"-12.50","DT_LC":"2021-12-31","NEW1":true},{"I1_2":"ÇÃO \"x\""}]}})", kClock);
  ASSERT_TRUE(first[0].ok()) << first[0].error;
  std::string dumped = writeReturn(first[0].data, kClock);
  EXPECT_EQ(dumped.find('\n'), std::string::npos);
  EXPECT_NE(dumped.find("\"I1_9\":-12.50"), std::string::npos) << dumped;
  EXPECT_NE(dumped.find("\"DT_LC\":\"2021-12-31\""), std::string::npos) << dumped;
  auto second = parseReturns(dumped, kClock);
  ASSERT_TRUE(second[0].ok()) << second[0].error;
  EXPECT_EQ(second[0].data.tables, first[0].data.tables) << dumped;
  EXPECT_EQ(writeReturn(second[0].data, kClock), dumped);
}

}  // namespace
}  // namespace tx::exchange
