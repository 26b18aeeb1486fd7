// A return that arrives whole (the batch load) is checked as the entry screens check it.
#include <gtest/gtest.h>

#include "tx/entry/blank_return.h"
#include "tx/entry/return_checks.h"
#include "tx/store/layouts.h"

namespace tx::entry {
namespace {

ReturnData withDependant() {
  ReturnData r;
  r.cpf = "11144477735";
  applyBlankReturn(r.add(9), FixedClock(*Date::ymd(2022, 3, 15)));
  Record& d = r.add(3);
  d.set("CODIDEPEN", Decimal(21));
  d.set("CPFDEPEN", std::string("529.982.247-25"));
  return r;
}

Record& income(ReturnData& r, const std::string& kind, const std::string& titular, const std::string& cpfDep) {
  Record& i = r.add(2);
  i.set("I1_1", kind);
  i.set("I1_11", titular);
  i.set("I1_8", cpfDep);
  i.set("I1_4", Decimal(1000));
  return i;
}

TEST(ReturnChecks, AnswersAreUpperCasedAndOnlySOrNIsTaken) {
  struct Case {
    const char* given;
    const char* stored;  // nullptr: refused
  } cases[] = {{"n", "N"}, {"s", "S"}, {"N", "N"}, {" S", "S"}, {"x", nullptr}, {"", nullptr}, {"SIM", nullptr}};
  for (const auto& c : cases) {
    ReturnData r = withDependant();
    r.single(9)->set("USAPADRAO", std::string(c.given));
    std::string error = checkReturn(r);
    if (c.stored) {
      EXPECT_EQ(error, "") << c.given;
      EXPECT_EQ(r.single(9)->str("USAPADRAO"), c.stored);
    } else {
      EXPECT_NE(error.find("IMP09 linha 1 USAPADRAO"), std::string::npos) << c.given << ": " << error;
    }
  }
  ReturnData r = withDependant();
  r.single(9)->set("TEMRURAL", std::string(""));  // other answers may stay blank
  EXPECT_EQ(checkReturn(r), "");
}

TEST(ReturnChecks, DependantIncomeNeedsOneOfTheDependantsCpfs) {
  struct Case {
    const char* kind;
    const char* titular;
    const char* cpf;
    bool ok;
  } cases[] = {
      {"J", "S", "", true},                  // the titular's
      {"J", "N", "", false},                 // marked as a dependant's, no CPF
      {"D", "", "", false},                  // a dependant's kind, no CPF
      {"D", "N", "52998224725", true},       // the dependant's CPF
      {"D", "N", "529.982.247-25", true},    // separators dropped
      {"A", "N", "11144477735", false},      // a CPF that is not a dependant's
      {"J", "n", "", false},                 // answer upper-cased first
  };
  for (const auto& c : cases) {
    ReturnData r = withDependant();
    income(r, c.kind, c.titular, c.cpf);
    std::string error = checkReturn(r);
    EXPECT_EQ(error.empty(), c.ok) << c.kind << c.titular << c.cpf << ": " << error;
    if (!c.ok) {
      EXPECT_EQ(error, "IMP02 linha 1 I1_8: CPF digitado não consta na relação dos dependentes");
    } else if (*c.cpf) {
      EXPECT_EQ(r.tables[2][0].str("I1_8"), "52998224725");
    }
  }
}

TEST(ReturnChecks, DocumentNumbersAreNormalisedOrRefusedWithTheScreensMessage) {
  ReturnData r = withDependant();
  Record& i = income(r, "J", "S", "");
  i.set("I1_3", std::string("11222333000181"));
  Record& p = r.add(6);
  p.set("I6_2", std::string("111.444.777-35"));
  ASSERT_EQ(checkReturn(r), "");
  EXPECT_EQ(r.tables[2][0].str("I1_3"), "11.222.333/0001-81");
  EXPECT_EQ(r.tables[3][0].str("CPFDEPEN"), "52998224725");

  ReturnData bad = withDependant();
  bad.tables[3][0].set("CPFDEPEN", std::string("52998224726"));
  std::string error = checkReturn(bad);
  EXPECT_EQ(error.rfind("IMP03 linha 1 CPFDEPEN: ATENÇÃO! CPF 529.982.247-26 está incorreto.", 0), 0u) << error;

  ReturnData badPayer = withDependant();
  income(badPayer, "J", "S", "").set("I1_3", std::string("11222333000182"));
  EXPECT_EQ(checkReturn(badPayer).rfind("IMP02 linha 1 I1_3: ", 0), 0u);
}

}  // namespace
}  // namespace tx::entry
