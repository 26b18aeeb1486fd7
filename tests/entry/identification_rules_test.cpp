// The rules of the identification and return-data pages: tables of typed values and what the
// pages accept, refuse, say and set.
#include <gtest/gtest.h>

#include "tx/entry/document_numbers.h"
#include "tx/entry/identification_rules.h"
#include "tx/store/layouts.h"
#include "tx/tax/checks.h"

namespace tx::entry {
namespace {

Date d(int y, int m, int dd) { return *Date::ymd(y, m, dd); }

TEST(IdentificationRules, ReceiptNumbersAndTheirDigits) {
  // 1234567890: first digit MODULO_11 of the ten digits, the second of the eleven
  const std::string digits = receiptDigits("1234567890");
  ASSERT_EQ(digits.size(), 2u);
  struct Case {
    std::string typed;
    bool ok;
    std::string value;
  } cases[] = {
      {"1234567890", true, "1234567890" + digits},         // blank check digits are computed
      {"1234567890  ", true, "1234567890" + digits},
      {"1234567890" + digits, true, "1234567890" + digits},  // typed right
      {"", true, ""},                                       // empty accepted
  };
  for (const Case& c : cases) {
    DocCheck r = receiptCheck(c.typed);
    EXPECT_EQ(r.ok, c.ok) << c.typed;
    EXPECT_EQ(r.value, c.value) << c.typed;
  }
  // every wrong pair of digits is refused with the message
  for (int w = 0; w < 100; ++w) {
    std::string pair{char('0' + w / 10), char('0' + w % 10)};
    if (pair == digits) continue;
    DocCheck r = receiptCheck("1234567890" + pair);
    ASSERT_FALSE(r.ok) << pair;
    ASSERT_EQ(r.message, std::vector<std::string>{"Número do recibo inválido"});
  }
  EXPECT_EQ(MODULO_11("1234567890", '0'), digits.substr(0, 1));
  EXPECT_EQ(MODULO_11("1234567890" + digits.substr(0, 1), '0'), digits.substr(1, 1));
}

TEST(IdentificationRules, Email) {
  struct Case {
    const char* email;
    bool ok;
  } cases[] = {
      {"", true},
      {"   ", true},
      {"ana@uol.com", true},            // three before the @, three before the dot, two or more after
      {"ana@uol.co", true},
      {"  ana@uol.com.br  ", true},     // trimmed
      {"ana@uol.c", false},             // one character after the first dot
      {"an@uol.com", false},            // two before the @
      {"ana@uo.com", false},            // two before the dot
      {"anauol.com", false},            // no @
      {"ana@uolcom", false},            // no dot after the @
      {"a na@uol.com", false},          // blank
      {"ana@uol.com/x", false},         // "/" in the rest
      {"ana#@uol.com", false},
      {"ana@u;l.com", false},
      {"ana@uol.com@x", false},         // a second @ in the rest
      {"ana.silva@empresa.com.br", true},
  };
  for (const Case& c : cases) {
    FieldCheck r = CHECKEMAIL(c.email);
    EXPECT_EQ(r.ok, c.ok) << c.email;
    if (!c.ok) { EXPECT_EQ(r.message, std::vector<std::string>{"Email invalido"}) << c.email; }
  }
}

TEST(IdentificationRules, BankAndAccountPictures) {
  struct Case {
    const char* bank;
    const char* account;
    const char* picture;
    const char* value;
  } cases[] = {
      {"104", "01300012345678", "@r !!!--!!!!!!!!-!", "013012345678"},  // 14 characters: first 3 and 6 ... 14
      {"104", "001000123456", "@r !!!--!!!!!!!!-!", "001000123456"},
      {"104", "0009866543210", "@r !!!!!!!!!!!!-!", "0009866543210"},
      {"104", "1281234", "@r !!!!!!!!!!!!-!", "1281234"},
      {"104", "   1234", "@r !!!!!!!!!!!!-!", "   1234"},
      {"104", "", "@r !!!!!!!!!!!!-!", ""},
      {"104", "5551234", "@r !!!!!!!!!!!!!-!!", "5551234"},  // no operation code
      {"001", "01300012345678", "@r !!!!!!!!!!!!!-!!", "01300012345678"},
      {"341", "123456", "@r !!!!!!!!!!!!!-!!", "123456"},
  };
  for (const Case& c : cases) {
    AccountPicture p = PICBANCO(c.bank, c.account);
    EXPECT_EQ(p.picture, c.picture) << c.bank << " " << c.account;
    EXPECT_EQ(p.account, c.value) << c.bank << " " << c.account;
  }
  // PIX (4) and no kind (0) take an empty bank and branch; the others need both
  for (int kind = 0; kind <= 4; ++kind) {
    const bool free = kind == 0 || kind == 4;
    EXPECT_EQ(emptyBankCheck(kind, "").ok, free) << kind;
    EXPECT_EQ(agencyCheck(kind, "   ").ok, free) << kind;
    EXPECT_TRUE(emptyBankCheck(kind, "001").ok) << kind;
    EXPECT_TRUE(agencyCheck(kind, "1234").ok) << kind;
  }
  EXPECT_EQ(emptyBankCheck(1, "").message, std::vector<std::string>{"Informe o número do banco"});
  EXPECT_EQ(agencyCheck(2, "").message, std::vector<std::string>{"Informe a Agência!"});
  for (int kind : {-1, 0, 5, 9}) EXPECT_FALSE(tipoContaCheck(kind).ok) << kind;
  for (int kind : {1, 2, 3, 4}) EXPECT_TRUE(tipoContaCheck(kind).ok) << kind;
  EXPECT_EQ(tipoContaCheck(5).message.back(), "4 - PIX");
  EXPECT_TRUE(bankForDebit(true, "S"));
  EXPECT_FALSE(bankForDebit(false, "S"));
  EXPECT_FALSE(bankForDebit(true, "N"));
  EXPECT_EQ(bankNotAllowed(true).front(), "Esse banco não está autorizado para débito automático!");
  EXPECT_EQ(bankNotAllowed(false).front(), "Esse banco não está autorizado para depósito em conta");
}

TEST(IdentificationRules, SingleQuotaDebitAroundItsLastDay) {
  struct Case {
    int quotas;
    Date today, delivered;
    bool enterable;
  } cases[] = {
      {1, d(2022, 5, 10), Date(), true},                 // the last day itself
      {1, d(2022, 5, 11), Date(), false},                // the day after, not delivered
      {1, d(2022, 5, 11), d(2022, 5, 10), true},         // delivered by the last day
      {1, d(2022, 5, 11), d(2022, 5, 11), false},        // delivered after it
      {2, d(2022, 5, 11), Date(), true},                 // more quotas: always
      {8, d(2022, 5, 31), d(2022, 5, 30), true},
      {0, d(2022, 4, 1), Date(), false},                 // no tax to pay
  };
  for (const Case& c : cases)
    EXPECT_EQ(debitEnterable(c.quotas, c.today, c.delivered), c.enterable)
        << c.quotas << " " << c.today.shown() << " " << c.delivered.shown();
}

TEST(IdentificationRules, DepartureDatesAndTheModelTheyForbid) {
  struct Case {
    Date departure, resident;
    bool departureOk, residentOk;
    std::string message;
  } cases[] = {
      {d(2021, 6, 30), d(2021, 6, 1), true, true, ""},
      {d(2021, 1, 1), d(2021, 1, 1), true, true, ""},
      {d(2022, 1, 10), Date(), false, true, "O programa destina-se apenas a saída Definitiva ocorrida em 2021"},
      {d(2020, 12, 31), Date(), false, true, "O programa destina-se apenas a saída Definitiva ocorrida em 2021"},
      {d(2021, 6, 1), d(2021, 6, 2), true, false, "A data de residente deve ser anterior a de saída"},
      {d(2021, 6, 1), d(2020, 6, 2), true, false, "O programa destina-se apenas a saída Definitiva ocorrida em 2021"},
  };
  for (const Case& c : cases) {
    FieldCheck a = departureDateCheck(c.departure, 2021), b = residentDateCheck(c.resident, c.departure, 2021);
    EXPECT_EQ(a.ok, c.departureOk) << c.departure.shown();
    EXPECT_EQ(b.ok, c.residentOk) << c.resident.shown();
    if (!a.ok) { EXPECT_EQ(a.message.front(), c.message); }
    if (!b.ok) { EXPECT_EQ(b.message.front(), c.message); }
  }
  // "S" makes the return complete with one quota and not final; the model switch is then refused
  Record imp09(layoutFor(9)), imp01(layoutFor(1));
  imp09.set("USAPADRAO", std::string("S"));
  imp01.set("DecFinal", std::string("S"));
  imp09.set("QTD_QUOTA", Decimal(6));
  departureSet(imp09, imp01, "s");
  EXPECT_EQ(imp01.str("DecSaida"), "S");
  EXPECT_EQ(imp01.str("DecFinal"), "N");
  EXPECT_EQ(imp09.str("USAPADRAO"), "N");
  EXPECT_EQ(imp09.num("QTD_QUOTA"), Decimal(1));
  tax::ModelSwitch m = tax::MUDA(imp09.str("USAPADRAO"), false, imp01.str("DecSaida") == "S");
  EXPECT_TRUE(m.refused);
  EXPECT_EQ(m.USAPADRAO, "N");
  // leaving needs the date
  EXPECT_EQ(leaveDeparturePage(imp01).message,
            std::vector<std::string>{"Informe a data de saída. Sem ela o cálculo estará errado"});
  imp01.set("DataSaida", d(2021, 7, 1));
  EXPECT_TRUE(leaveDeparturePage(imp01).ok);
  imp01.set("DataParti", d(2021, 3, 1));
  departureSet(imp09, imp01, "N");
  EXPECT_TRUE(imp01.date("DataSaida").empty());
  EXPECT_TRUE(imp01.date("DataParti").empty());
  EXPECT_TRUE(leaveDeparturePage(imp01).ok);
}

TEST(IdentificationRules, EstateDatesAndTheModelTheyForbid) {
  struct Case {
    Date partition, decision;
    bool over, ok;
    std::vector<std::string> message;
  } decisions[] = {
      {d(2021, 3, 1), d(2021, 5, 1), false, true, {}},
      {d(2021, 3, 1), d(2021, 3, 1), false, true, {}},
      {d(2021, 3, 1), d(2021, 2, 1), false, false, {"A data da decisão em julgado deve", "ser superior a data da partilha."}},
      {d(2021, 3, 1), d(2021, 2, 1), true, false, {"A data da decisão em julgado deve", "ser superior a data da sobrepartilha."}},
      {d(2020, 3, 1), d(2022, 1, 5), false, false, {"A data da decisão em julgado deve", "ser no ano da declaração 2021"}},
      {Date(), d(2020, 12, 31), false, false, {"A data da decisão em julgado deve", "ser no ano da declaração 2021"}},
  };
  for (const Case& c : decisions) {
    FieldCheck r = decisionDateCheck(c.partition, c.decision, 2021, c.over);
    EXPECT_EQ(r.ok, c.ok) << c.decision.shown();
    EXPECT_EQ(r.message, c.message) << c.decision.shown();
  }
  EXPECT_TRUE(deedDateCheck(d(2021, 12, 31), 2021, false).ok);
  EXPECT_EQ(deedDateCheck(d(2022, 1, 1), 2021, true).message,
            (std::vector<std::string>{"A data da lavratura da sobrepartilha deve", "ser no ano da declaração 2021"}));
  EXPECT_EQ(deedDateCheck(d(2020, 1, 1), 2021, false).message.front(), "A data da lavratura da partilha deve");

  // a final return with over-partition in the same year and assets to inventory needs its dates
  Record imp09(layoutFor(9)), imp01(layoutFor(1));
  for (const char* f : {"DecFinal", "Indsobre", "IndPeS", "IndSfim", "DecJudi2"}) imp01.set(f, std::string("S"));
  EXPECT_EQ(leaveEstatePage(imp01).message.front(),
            "Informe a data da decisão judicial da sobrepartilha.Sem a data o cálculo estará errado");
  imp01.set("Datadecis2", d(2021, 8, 1));
  EXPECT_EQ(leaveEstatePage(imp01).message.front(),
            "Informe a data da lavratura da partilha.Sem a data o cálculo estará errado");
  imp01.set("DataLavra", d(2021, 4, 1));
  EXPECT_TRUE(leaveEstatePage(imp01).ok);
  imp01.set("IndSfim", std::string("N"));
  imp01.set("DataLavra", Date());
  EXPECT_TRUE(leaveEstatePage(imp01).ok);

  // the judicial answer: complete model, one quota, no departure; the switch is refused
  imp09.set("USAPADRAO", std::string("S"));
  imp09.set("EMAIL", std::string("ana@uol.com"));
  imp09.set("CDPRO", std::string("225"));
  imp01.set("DecSaida", std::string("S"));
  imp01.set("DataSaida", d(2021, 5, 5));
  judicialAnswered(imp09, imp01);
  EXPECT_EQ(imp09.str("USAPADRAO"), "N");
  EXPECT_EQ(imp09.num("QTD_QUOTA"), Decimal(1));
  EXPECT_EQ(imp09.str("EMAIL"), "");
  EXPECT_EQ(imp09.str("CDPRO"), "");
  EXPECT_EQ(imp01.str("DecSaida"), "N");
  EXPECT_TRUE(imp01.date("DataSaida").empty());
  EXPECT_TRUE(tax::MUDA("N", true, false).refused);

  // an executor CPF of zeros on a return that is not final asks to cancel it; clearing empties it
  imp01.set("DecFinal", std::string("N"));
  imp01.set("CpfInvent", std::string("00000000000"));
  EXPECT_TRUE(asksCancelFinal(imp01));
  clearEstate(imp01);
  EXPECT_FALSE(asksCancelFinal(imp01));
  EXPECT_EQ(imp01.str("CpfInvent"), "");
  EXPECT_EQ(imp01.str("DecJudi2"), "");
  EXPECT_TRUE(imp01.date("Datadecis2").empty());
}

TEST(IdentificationRules, RectificationMovesTheReceipt) {
  struct Case {
    const char* current;
    const char* toRectify;
    bool newOne;
    const char* expectCurrent;
    const char* expectRectify;
    bool warns;
  } cases[] = {
      {"123456789012", "", false, "", "123456789012", false},
      {"123456789012", "999999999999", true, "", "123456789012", false},
      {"123456789012", "999999999999", false, "123456789012", "999999999999", false},
      {"", "", false, "", "", true},
      {"", "999999999999", false, "", "999999999999", false},
  };
  for (const Case& c : cases) {
    Record imp09(layoutFor(9));
    imp09.set("RECIBOATU", std::string(c.current));
    imp09.set("NRORECIBO", std::string(c.toRectify));
    imp09.set("DENTREGA", d(2022, 4, 20));
    bool asked = false;
    FieldCheck r = RETIFICA(imp09, "S", "22", [&](const std::string& q) {
      asked = true;
      EXPECT_EQ(q, "Uma nova retificadora?");
      return c.newOne;
    });
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(asked, *c.current && *c.toRectify) << c.current;
    EXPECT_EQ(imp09.str("RECIBOATU"), c.expectCurrent) << c.current << "/" << c.toRectify;
    EXPECT_EQ(imp09.str("NRORECIBO"), c.expectRectify) << c.current << "/" << c.toRectify;
    EXPECT_EQ(!r.message.empty(), c.warns);
    if (c.warns) { EXPECT_EQ(r.message.back(), "Último recibo de 2022 preenchido"); }
  }
  Record imp09(layoutFor(9));
  EXPECT_FALSE(RETIFICA(imp09, "X", "22", [](const std::string&) { return true; }).ok);
}

TEST(IdentificationRules, AnswersRegimesStatesAgeAndTheSpouseTotal) {
  EXPECT_TRUE(SNAO("s").ok);
  EXPECT_EQ(SNAO("x").message, std::vector<std::string>{"Digite S de sim ou N de Não"});
  Record imp09(layoutFor(9)), imp01(layoutFor(1));
  FieldCheck c = setAddressAbroad(imp09, "EXTERIOR", "s");
  EXPECT_TRUE(c.ok);
  EXPECT_EQ(imp09.str("EXTERIOR"), "S");
  EXPECT_EQ(imp09.str("EBRASIL"), "N");
  EXPECT_EQ(setAddressAbroad(imp09, "EBRASIL", "?").message,
            std::vector<std::string>{"Informe com 'S'(Sim) ou 'N'(Não) Se Brasil ou Exterior"});
  for (int n : {0, 1, 5}) EXPECT_TRUE(tipoRelCheck(n).ok);
  EXPECT_EQ(tipoRelCheck(6).message.size(), 5u);
  EXPECT_TRUE(ufCheck("sp").ok);
  EXPECT_TRUE(ufCheck("EX").ok);
  EXPECT_FALSE(ufCheck("XX").ok);
  EXPECT_FALSE(ufCheck("").ok);
  struct AgeCase {
    Date birth;
    int years, months;
  } ages[] = {{d(1980, 12, 31), 41, 0}, {d(1980, 1, 1), 41, 11}, {d(2021, 6, 15), 0, 6}, {d(2022, 1, 1), 0, 0}};
  for (const AgeCase& a : ages) {
    Age g = ageAt(a.birth, d(2021, 12, 31));
    EXPECT_EQ(g.years, a.years) << a.birth.shown();
    EXPECT_EQ(g.months, a.months) << a.birth.shown();
  }
  imp09.set("I13_1C", Decimal::parse("1000.50").value());
  imp09.set("I13_2C", Decimal(200));
  imp09.set("I13_3C", Decimal(300));
  imp09.set("I13_5C", Decimal(50));
  imp09.set("I13_4C", Decimal::parse("100.25").value());
  spouseTotal(imp09, imp01);
  EXPECT_EQ(imp09.num("I9_2"), Decimal::parse("1450.25").value());
  EXPECT_EQ(imp09.num("I9_3"), imp09.num("I9_2"));
  EXPECT_EQ(imp01.num("I13_43"), imp09.num("I9_2"));
  imp09.set("I9_4", std::string("S"));
  finalReturnSet(imp09, imp01);
  EXPECT_EQ(imp09.num("I9_2"), Decimal());
  EXPECT_EQ(imp09.num("I13_1C"), Decimal());
  EXPECT_EQ(imp09.str("I9_4"), "N");
}

TEST(IdentificationRules, SpouseAmountsFetchedTypedOrRefused) {
  // the spouse's register record gives its summary; a spouse without a model gives nothing
  struct Case {
    const char* model;
    bool warns;
    const char* total;
  } cases[] = {{"S", false, "1750.00"}, {"N", false, "1750.00"}, {"", true, "0.00"}};
  for (const Case& c : cases) {
    Record imp09(layoutFor(9)), imp01(layoutFor(1)), spouse(layoutFor(9));
    imp09.set("I13_1C", Decimal(999));  // left from before
    spouse.set("USAPADRAO", std::string(c.model));
    spouse.set("I13_20", Decimal(1000));
    spouse.set("I13_44", Decimal(500));
    spouse.set("I13_45", Decimal(300));
    spouse.set("I13_35", Decimal(100));
    spouse.set("EXGSUSP", Decimal(50));
    FieldCheck r = takeSpouseValues(imp09, imp01, spouse);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(!r.message.empty(), c.warns) << c.model;
    const Decimal total = Decimal::parse(c.total).value();
    EXPECT_EQ(imp09.num("I9_2"), total) << c.model;
    EXPECT_EQ(imp01.num("I13_43"), total) << c.model;
    EXPECT_EQ(imp09.num("I13_4C"), c.warns ? Decimal() : Decimal(100)) << c.model;
  }
  // who fetches: a spouse CPF and "S"; the spouse's own mark taken off clears its amounts
  Record imp09(layoutFor(9)), imp01(layoutFor(1)), spouse(layoutFor(9));
  imp09.set("I9_4", std::string("S"));
  EXPECT_FALSE(fetchesSpouse(imp09));
  imp09.set("CPFCONJU", std::string("52998224725"));
  EXPECT_TRUE(fetchesSpouse(imp09));
  spouse.set("I9_4", std::string("S"));
  spouse.set("I13_1C", Decimal(10));
  spouse.set("I9_2", Decimal(10));
  EXPECT_TRUE(spouseAlsoFetches(spouse));
  stopSpouseFetching(spouse);
  EXPECT_FALSE(spouseAlsoFetches(spouse));
  EXPECT_EQ(spouse.num("I13_1C"), Decimal());
  EXPECT_EQ(spouse.num("I9_2"), Decimal());
  // the answers: fetch refuses anything but S/N with its reminder; typing by hand warns on "S"
  // and clears the amounts on "N"
  EXPECT_EQ(spouseFetchAnswer("X").message.size(), 3u);
  EXPECT_TRUE(spouseFetchAnswer("n").ok);
  FieldCheck manual = spouseManualAnswer(imp09, imp01, "S");
  EXPECT_TRUE(manual.ok);
  EXPECT_EQ(manual.message.front(), "Atenção! Somente deve-se lançar valores aqui se essa    ");
  imp09.set("I13_2C", Decimal(70));
  spouseTotal(imp09, imp01);
  EXPECT_TRUE(spouseManualAnswer(imp09, imp01, "N").message.empty());
  EXPECT_EQ(imp09.num("I13_2C"), Decimal());
  EXPECT_EQ(imp01.num("I13_43"), Decimal());
  EXPECT_FALSE(spouseManualAnswer(imp09, imp01, "?").ok);
}

TEST(IdentificationRules, EstateBlocksHalfOwnerAndInventory) {
  struct Case {
    const char *final, *over, *sameYear;
    bool partition, overPartition;
  } cases[] = {
      {"S", "N", "", true, false},  {"S", "S", "S", true, true}, {"S", "S", "N", false, true},
      {"N", "S", "", false, true},  {"N", "N", "", false, false},
  };
  for (const Case& c : cases) {
    Record imp01(layoutFor(1));
    imp01.set("DecFinal", std::string(c.final));
    imp01.set("Indsobre", std::string(c.over));
    imp01.set("IndPeS", std::string(c.sameYear));
    EstateBlocks b = estateBlocks(imp01);
    EXPECT_EQ(b.partition, c.partition) << c.final << c.over << c.sameYear;
    EXPECT_EQ(b.overPartition, c.overPartition) << c.final << c.over << c.sameYear;
  }
  EXPECT_EQ(halfOwnerCheck("S", "").message,
            std::vector<std::string>{"Não foi encontrado o CPF do(a) Meeiro(a) na tela de identificação!(F6)"});
  EXPECT_FALSE(halfOwnerCheck("S", "").ok);
  EXPECT_TRUE(halfOwnerCheck("S", "52998224725").ok);
  EXPECT_TRUE(halfOwnerCheck("N", "").ok);
  EXPECT_EQ(inventoryAnswer("S").message.front(), "Retire o(s) nome(s) do(s) herdeiro(s) no bem");
  EXPECT_EQ(inventoryAnswer("N").message.front(), "Recoloque o(s) nome(S) do(s) herdeiro(s) no bem");
  EXPECT_FALSE(inventoryAnswer("").ok);
}

}  // namespace
}  // namespace tx::entry
