// The DARF window on the headless screen: a DARF typed whole, a payment date moved off a Sunday
// with its fine recomputed, several quotas paid together, the holder/dependant question and
// "Altera data Darf".
#include <filesystem>

#include "return_builder.h"
#include "shell_fixture.h"
#include "tx/entry/return_tables.h"
#include "tx/reports/print_files.h"
#include "tx/shell/batch_darf.h"
#include "tx/shell/program.h"

namespace tx::shell::testing {
namespace {

using screen::Event;
namespace key = screen::key;
using tax::test::day;

struct NoCups {
  std::string path = getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin";
  NoCups() { setenv("PATH", "/nonexistent", 1); }
  ~NoCups() { setenv("PATH", path.c_str(), 1); }
};

class DarfWindow : public ShellTest {
 protected:
  // The office with its code lists (the Selic table among them), printing to the built-in pager.
  void office(const tax::test::ReturnBuilder& b) {
    openConfig();
    std::string why;
    ASSERT_TRUE(installCodeLists(prog, nullptr, &why)) << why;
    ASSERT_TRUE(entry::writeReturns({b.data}).front().error.empty());
    drv.keys({Event(key::Enter), Event(key::Down), Event(key::Enter)});
    {
      NoCups none;
      MENUSELECT(45, 1);  // "Sem Impressora"
    }
    ProgramState& s = programState();
    s.QUEIMP = 5;
    s.QUEMOD = 1;
    s.QUECON = 1;
    drv.shots.clear();
  }
  void enter(int times = 1) {
    for (int i = 0; i < times; ++i) drv.keys({Event(key::Enter)});
  }
  void down(int times) {
    for (int i = 0; i < times; ++i) drv.keys({Event(key::Down)});
  }
  std::string printed() {
    auto bytes = reports::readWholeFile(prog + "NAO-DOS.TXT");
    return bytes ? *bytes : std::string();
  }
};

tax::test::ReturnBuilder quotas() {
  tax::test::ReturnBuilder b("12345678909");
  b.withRegister({{"NOMECONTR", std::string("ANA DARF")}});
  b.withTotals({{"QTD_QUOTA", Decimal(3)}});
  b.company("85000.00", "2000.00");
  return b;
}

TEST_F(DarfWindow, ATypedDarfKeyedInItsBoxesAndPrinted) {
  office(quotas());
  drv.type("12345678909").keys({Event(key::Enter)});
  down(9);
  enter();                                           // "Darf Qualquer"
  drv.type("31122021").keys({Event(key::Enter)});    // 02 period
  enter();                                           // 03 the contributor's CPF as it stands
  drv.type("2089").keys({Event(key::Enter)});        // 04 code
  enter();                                           // 05 no reference
  drv.type("10022022").keys({Event(key::Enter)});    // payment
  drv.type("31012022").keys({Event(key::Enter)});    // 06 due date
  enter();                                           // the first business day after it
  drv.type("1000,00").keys({Event(key::Enter)});     // 07 principal
  enter(2);                                          // name and telephone as they stand
  drv.type("IRPJ").keys({Event(key::Enter)});
  enter(4);                                          // the other text lines
  enter();                                           // "Confirma a alteração ?" Sim
  drv.keys({Event(key::Esc)});                       // leaves the pager
  MENUSELECT(51);
  EXPECT_TRUE(drv.script.empty());
  EXPECT_TRUE(everShown("MINISTÉRIO DA FAZENDA SRF"));
  EXPECT_TRUE(everShown("Prim. dia útil após Vcto 01/02/2022"));
  EXPECT_TRUE(everShown("3,30%"));   // ten days late
  EXPECT_TRUE(everShown("1.043,00"));
  EXPECT_TRUE(everShown("Confirma a alteração ?"));
  const std::string out = printed();
  EXPECT_NE(out.find("2089"), std::string::npos);
  EXPECT_NE(out.find("123.456.789-09"), std::string::npos);
  EXPECT_NE(out.find("Valido p/ pagamento dia 10/02/2022"), std::string::npos);
  EXPECT_NE(out.find("1.043,00"), std::string::npos);
}

TEST_F(DarfWindow, ASundayPaymentMovesToMondayAndTheFineFollows) {
  office(quotas());
  drv.type("12345678909").keys({Event(key::Enter)});
  enter(2);                                          // quotas; "Só uma Quota"
  drv.type("1").keys({Event(key::Enter)});
  drv.type("12062022").keys({Event(key::Enter)});    // a Sunday
  enter();                                           // its notice
  enter();                                           // Monday 13/06 accepted
  enter(2);                                          // due date; first business day after it
  drv.keys({Event(key::Right), Event(key::Enter)});  // "Não": edit again
  enter(3);
  drv.keys({Event(key::Right), Event(key::Right), Event(key::Enter)});  // "Cancela"
  drv.keys({Event(key::Esc)});                       // "Sair" of the DARF menu
  MENUSELECT(51);
  EXPECT_TRUE(drv.script.empty());
  EXPECT_TRUE(everShown("O dia lançado para pagamento é um Domingo"));
  EXPECT_TRUE(everShown("13/06/2022"));
  EXPECT_TRUE(everShown("4,29%"));  // 13 days from 01/06
  EXPECT_TRUE(printed().empty());   // cancelled: nothing printed
}

TEST_F(DarfWindow, SeveralQuotasPaidTogetherEachOnItsOwnPage) {
  office(quotas());
  drv.type("12345678909").keys({Event(key::Enter)});
  enter();                                           // quotas
  drv.keys({Event(key::Right), Event(key::Enter)});  // "Várias Quotas"
  drv.type("1").keys({Event(key::Enter)});
  drv.type("3").keys({Event(key::Enter)});
  enter();                                           // Sim: paid together in the same month
  drv.type("31052022").keys({Event(key::Enter)});
  enter();                                           // due date
  enter();                                           // Sim
  drv.keys({Event(key::Esc)});
  MENUSELECT(51);
  EXPECT_TRUE(drv.script.empty());
  EXPECT_TRUE(everShown("Ao imprimir os 3 Darfes como serão as quotas futuras?"));
  const std::string out = printed();
  for (int q = 1; q <= 3; ++q)
    EXPECT_NE(out.find("Pagto. da quota " + std::to_string(q) + " de 3 do IRPF/2022"), std::string::npos) << q;
  // Quotas 2 and 3 paid ahead with quota 1 hold until the end of the payment month.
  EXPECT_NE(out.find("Valido p/ pagamento ate 31/05/2022"), std::string::npos);
}

TEST_F(DarfWindow, TheHolderOrADependantsCarneLeao) {
  tax::test::ReturnBuilder b("12345678909");
  b.withRegister({{"NOMECONTR", std::string("ANA DARF")}});
  b.withTotals({{"CAL_AUTO", Decimal(2)}});
  b.dependant(1, 21, "11144477735");
  for (const char* cpf : {"", "11144477735"}) {
    Record& r = b.add(12, {{"CPFDEPEN", std::string(cpf)}});
    r.set("I2_103", *Decimal::parse("6000.00"));
    r.set("I2_603", *Decimal::parse("780.64"));
  }
  office(b);
  drv.type("12345678909").keys({Event(key::Enter)});
  down(1);
  enter();                                           // "0190 - Carnê Leão"
  drv.keys({Event(key::Right), Event(key::Enter)});  // "Não": a dependant's
  drv.type("22255588846").keys({Event(key::Enter)}); // not one of the return's dependants
  enter();
  drv.type("11144477735").keys({Event(key::Enter)});
  enter();                                           // one month
  drv.type("3").keys({Event(key::Enter)});
  enter(3);                                          // payment, due date, first business day
  enter();                                           // Sim
  drv.keys({Event(key::Esc)});
  MENUSELECT(51);
  EXPECT_TRUE(drv.script.empty());
  EXPECT_TRUE(everShown("Responda com Sim para Darf do Titular"));
  EXPECT_TRUE(everShown("CPF não cadastrado como dependente"));
  EXPECT_TRUE(everShown("31/03/2022"));  // the last business day of the month
  const std::string out = printed();
  EXPECT_NE(out.find("111.444.777-35"), std::string::npos);
  EXPECT_NE(out.find("DEPENDENTE"), std::string::npos);
  EXPECT_EQ(out.find("ANA DARF"), std::string::npos);
}

TEST_F(DarfWindow, ChangedDueDatesAreStoredInTheSettings) {
  office(quotas());
  drv.type("12345678909").keys({Event(key::Enter)});
  down(10);
  enter();                                           // "Altera data Darf"
  enter(3);                                          // dollar, quotas 1 and 2
  drv.type("05082022").keys({Event(key::Enter)});    // quota 3
  enter(5);
  drv.keys({Event(key::Esc)});                       // "Sair" of the DARF menu
  MENUSELECT(51);
  EXPECT_TRUE(drv.script.empty());
  EXPECT_TRUE(everShown("Data vencimento do DARF"));
  EXPECT_TRUE(everShown("3a quota  05/08/2022"));
  DarfDueDates stored = readDarfDueDates();
  EXPECT_EQ(stored.due[2], day(5, 8, 2022));
  EXPECT_EQ(stored.due[1], day(30, 6, 2022));
  EXPECT_EQ(programState().ADATVENC[2], day(5, 8, 2022));
}

}  // namespace
}  // namespace tx::shell::testing
