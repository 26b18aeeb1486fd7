// The DARF forms of the print selection on the headless screen: kind, quota, payment date, the
// forms in the pager.
#include "return_builder.h"
#include "shell_fixture.h"
#include "tx/entry/return_tables.h"

namespace tx::shell::testing {
namespace {

using screen::Event;
namespace key = screen::key;

using DarfCommands = ShellTest;

struct NoCups {
  std::string path = getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin";
  NoCups() { setenv("PATH", "/nonexistent", 1); }
  ~NoCups() { setenv("PATH", path.c_str(), 1); }
};

TEST_F(DarfCommands, QuotaThreeOfAReturnPrintedToThePager) {
  openConfig();
  std::string why;
  ASSERT_TRUE(installCodeLists(prog, nullptr, &why)) << why;  // the Selic table among them
  tax::test::ReturnBuilder b("12345678909");
  b.withRegister({{"NOMECONTR", std::string("ANA DARF")}});
  b.withTotals({{"QTD_QUOTA", Decimal(3)}});
  b.company("85000.00", "2000.00");  // about 6,300.00 to pay
  ASSERT_TRUE(entry::writeReturns({b.data}).front().error.empty());
  drv.keys({Event(key::Enter), Event(key::Down), Event(key::Enter)});
  {
    NoCups none;
    MENUSELECT(45, 1);  // "Sem Impressora": the built-in pager
  }
  ProgramState& s = programState();
  s.QUEIMP = 5;
  s.QUEMOD = 1;
  s.QUECON = 1;
  drv.shots.clear();
  drv.type("12345678909").keys({Event(key::Enter)});     // the contributor
  drv.keys({Event(key::Enter)});                         // "0211 - Imposto de renda"
  drv.keys({Event(key::Enter)});                         // "Só uma Quota"
  drv.type("3").keys({Event(key::Enter)});               // quota 3
  drv.type("29072022").keys({Event(key::Enter)});        // the window: paid on its due date
  drv.keys({Event(key::Enter)});                         // the due date as it is
  drv.keys({Event(key::Enter)});                         // "Confirma a alteração ?" Sim
  drv.keys({Event(key::Esc)});                           // leaves the pager
  MENUSELECT(51);
  EXPECT_TRUE(drv.script.empty());
  EXPECT_TRUE(everShown("Impressão de Darfes"));
  EXPECT_TRUE(everShown("0190 - Carnê Leão"));
  EXPECT_TRUE(everShown("07-Valor do principal"));
  EXPECT_TRUE(everShown("Pagto. da quota 3 de 3 do IRPF/2022"));
  EXPECT_TRUE(everShown("Valido p/ pagamento dia 29/07/2022"));
  EXPECT_TRUE(everShown("ANA DARF"));
  EXPECT_TRUE(fs::exists(prog + "NAO-DOS.TXT"));
}

TEST_F(DarfCommands, AQuotaTheReturnDoesNotHaveIsRefused) {
  openConfig();
  std::string why;
  ASSERT_TRUE(installCodeLists(prog, nullptr, &why)) << why;
  tax::test::ReturnBuilder b("12345678909");
  b.company("85000.00", "2000.00");  // about 6,300.00 to pay
  b.withTotals({{"QTD_QUOTA", Decimal(1)}});
  ASSERT_TRUE(entry::writeReturns({b.data}).front().error.empty());
  ProgramState& s = programState();
  s.QUEIMP = 5;
  s.QUEMOD = 1;
  s.QUECON = 1;
  drv.type("12345678909").keys({Event(key::Enter), Event(key::Enter), Event(key::Enter)});
  drv.type("4").keys({Event(key::Enter)});
  drv.keys({Event(key::Enter), Event(key::Esc)});  // the message, then "Sair" of the DARF menu
  MENUSELECT(51);
  EXPECT_TRUE(drv.script.empty());
  EXPECT_TRUE(everShown("Essa quota não existe !!"));
  EXPECT_FALSE(fs::exists(prog + "NAO-DOS.TXT"));
}

TEST_F(DarfCommands, AllReturnsLeaveOutThoseOnAutomaticDebit) {
  openConfig();
  std::string why;
  ASSERT_TRUE(installCodeLists(prog, nullptr, &why)) << why;
  tax::test::ReturnBuilder a("12345678909"), b("11144477735");
  a.withRegister({{"NOMECONTR", std::string("ANA DARF")}});
  b.withRegister({{"NOMECONTR", std::string("BETO DEBITO")}, {"DEBITAUT", std::string("S")}});
  for (auto* r : {&a, &b}) {
    r->withTotals({{"QTD_QUOTA", Decimal(3)}});
    r->company("85000.00", "2000.00");
  }
  ASSERT_TRUE(entry::writeReturns({a.data, b.data}).front().error.empty());
  drv.keys({Event(key::Enter), Event(key::Down), Event(key::Enter)});
  {
    NoCups none;
    MENUSELECT(45, 1);
  }
  ProgramState& s = programState();
  s.QUEIMP = 5;
  s.QUEMOD = 1;
  s.QUECON = 3;
  drv.shots.clear();
  drv.keys({Event(key::Enter), Event(key::Enter), Event(key::Enter)});  // by CPF; the first kind; one quota
  drv.type("3").keys({Event(key::Enter)});
  drv.type("29072022").keys({Event(key::Enter), Event(key::Enter), Event(key::Enter), Event(key::Esc)});
  MENUSELECT(51);
  EXPECT_TRUE(drv.script.empty());
  EXPECT_TRUE(everShown("ANA DARF"));
  EXPECT_TRUE(everShown("Página 1/1"));
  EXPECT_FALSE(everShown("BETO DEBITO"));
}

}  // namespace
}  // namespace tx::shell::testing
