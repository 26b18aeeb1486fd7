// Bulk changes of returns (37, 38) leave returns open on another terminal alone; agenda alarms.
#include "shell_fixture.h"

namespace tx::shell::testing {
namespace {

using screen::Event;
namespace key = screen::key;

using BulkChanges = ShellTest;
using AgendaAlarms = ShellTest;

void append(int area, const std::vector<std::pair<const char*, Value>>& values) {
  ASSERT_TRUE(ABERTURA(area));
  ASSERT_TRUE(ADD_REC(5));
  Table* t = workAreas().table(area);
  for (const auto& [f, v] : values) ASSERT_TRUE(t->put(f, v)) << f;
  ASSERT_TRUE(t->unlock());
  workAreas().close(area);
}

const char* kFree = "11111111111";
const char* kMine = "22222222222";
const char* kElsewhere = "33333333333";

void registerReturns() {
  append(9, {{"CPF", std::string(kFree)}, {"NOMECONTR", std::string("ANA")}});
  append(9, {{"CPF", std::string(kMine)}, {"NOMECONTR", std::string("BIA")}, {"NUSUAT", std::string("07")}});
  append(9, {{"CPF", std::string(kElsewhere)}, {"NOMECONTR", std::string("CAIO")}, {"NUSUAT", std::string("03")}});
}

TEST_F(BulkChanges, OneCentRemovalSkipsAReturnOpenOnAnotherTerminal) {
  registerReturns();
  const Decimal cent = *Decimal::parse("0.01");
  for (const char* cpf : {kFree, kMine, kElsewhere})
    append(2, {{"CPF", std::string(cpf)}, {"I1_33", cent}, {"I1_4", cent}, {"I1_5", cent}, {"I1_16", Decimal(5)}});
  drv.keys({Event('S'), Event(key::Enter)});
  MENUSELECT(37);
  EXPECT_TRUE(everShown("Essa opção irá retirar todos os R$ 0,01 dos rendimentos na tela 1"));
  const auto& last = drv.shots.back();
  EXPECT_TRUE(shows(last, "Centavos Retirados"));
  EXPECT_TRUE(shows(last, "Pronto!"));
  EXPECT_TRUE(shows(last, "CPF 333.333.333-33 no terminal 03"));
  EXPECT_FALSE(shows(last, "222.222.222-22"));
  auto rows = dbfRecords(data + "IMP0222.DBF");
  ASSERT_EQ(rows.size(), 3u);
  for (const auto& r : rows) {
    bool skipped = r["CPF"] == kElsewhere;
    SCOPED_TRACE(r["CPF"].get<std::string>());
    EXPECT_EQ(r["I1_33"], skipped ? "0.01" : "0.00");
    EXPECT_EQ(r["I1_4"], skipped ? "0.01" : "0.00");
    EXPECT_EQ(r["I1_5"], "0.01");   // not a field of the notice amounts
    EXPECT_EQ(r["I1_16"], "5.00");  // only one cent is removed
  }
}

TEST_F(BulkChanges, AnsweringNoChangesNothing) {
  registerReturns();
  append(2, {{"CPF", std::string(kFree)}, {"I1_33", *Decimal::parse("0.01")}});
  drv.keys({Event('N')});
  MENUSELECT(37);
  EXPECT_EQ(dbfRecords(data + "IMP0222.DBF")[0]["I1_33"], "0.01");
  EXPECT_TRUE(everShown("das declarações na pasta " + data));  // the folder apart from the text
}

TEST_F(BulkChanges, PhoneAndEmailFlagSkipsAReturnOpenOnAnotherTerminal) {
  registerReturns();
  for (const char* cpf : {kFree, kMine, kElsewhere}) append(1, {{"CPF", std::string(cpf)}, {"NOVREG", false}});
  struct { int a; const char* expectFree; const char* question; } cases[] = {
      {1, "T", "para  enviar o nro do Celular e o email para a Receita!"},
      {2, "F", "para não enviar o nro do Celular e o email para a Receita!"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.a);
    drv.shots.clear();
    drv.keys({Event('S'), Event(key::Enter)});
    MENUSELECT(38, k.a);
    EXPECT_TRUE(everShown(k.question));
    if (k.a == 1) {
      EXPECT_TRUE(shows(drv.shots.back(), "CPF 333.333.333-33 no terminal 03"));
    }
    for (const auto& r : dbfRecords(data + "IMP0122.DBF"))
      EXPECT_EQ(r["NOVREG"], r["CPF"] == kElsewhere ? "F" : k.expectFree) << r["CPF"];
  }
}

void agenda(const char* who, const char* time, const char* text, Date day, bool alarm = true) {
  append(72, {{"NOMEAG", std::string(who)}, {"HORAG", std::string(time)}, {"ANOTAG", std::string(text)},
              {"DATAG", day}, {"AVISAG", alarm}});
}

TEST_F(AgendaAlarms, EveryAlarmDueFiresAtTheNextKeyOnce) {
  const Date today = *Date::ymd(2022, 3, 15);
  agenda("MARIA", "1000", "Ligar para o cliente", today);
  agenda("MARIA", "1005", "Reunião", today);
  agenda("MARIA", "1100", "Almoço", today);
  agenda("MARIA", "0830", "Já passou", today);
  agenda("JOSE", "1001", "De outro operador", today);
  agenda("MARIA", "1002", "Outro dia", today.addDays(1));
  agenda("MARIA", "1003", "Sem aviso", today, false);
  clockNow->set(today, 9 * 3600 + 59 * 60);
  collectAlarms();
  ASSERT_EQ(programState().AAGEN.size(), 3u);
  checkAlarms();  // nothing due at 09:59
  EXPECT_TRUE(drv.shots.empty());
  // No key from 09:59 to 10:07: both alarms passed meanwhile fire now, in order.
  clockNow->set(today, 10 * 3600 + 7 * 60);
  drv.keys({Event(key::Enter), Event(key::Enter)});
  checkAlarms();
  ASSERT_EQ(drv.shots.size(), 2u);
  EXPECT_TRUE(shows(drv.shots[0], "ATENÇÃO - 10:07 Ligar para o cliente"));
  EXPECT_TRUE(shows(drv.shots[1], "ATENÇÃO - 10:07 Reunião"));
  // Once only.
  checkAlarms();
  EXPECT_EQ(drv.shots.size(), 2u);
  ASSERT_EQ(programState().AAGEN.size(), 1u);
  EXPECT_EQ(programState().AAGEN[0].text, "Almoço");
  clockNow->set(today, 11 * 3600);
  drv.keys({Event(key::Enter)});
  checkAlarms();
  EXPECT_TRUE(shows(drv.shots.back(), "ATENÇÃO - 11:00 Almoço"));
  EXPECT_TRUE(programState().AAGEN.empty());
}

}  // namespace
}  // namespace tx::shell::testing
