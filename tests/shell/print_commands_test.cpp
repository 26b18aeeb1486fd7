// The print commands on the headless screen: printer choice, printing to the pager, reprint.
#include "return_builder.h"
#include "shell_fixture.h"
#include "tx/entry/return_tables.h"
#include "tx/reports/print_files.h"
#include "tx/screen/pager.h"

namespace tx::shell::testing {
namespace {

using screen::Event;
namespace key = screen::key;

class PrintCommands : public ShellTest {
 protected:
  // "Sem Impressora" chosen with command 45 on a machine without printers: the printouts of
  // command 51 open in the pager; and the print menu's selection.
  void printToThePager(int QUEIMP, int QUEPAG, int QUECON);
};

// PATH without the CUPS client for the life of the object: no printer is installed.
struct NoPrinters {
  std::string path = getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin";
  NoPrinters() { setenv("PATH", "/nonexistent", 1); }
  ~NoPrinters() { setenv("PATH", path.c_str(), 1); }
};

nlohmann::json printerRecord(const std::string& prog) {
  for (const auto& r : dbfRecords(prog + "ListaIMP.DBF"))
    if (r.value("NRO_TERM", "") == "07") return r;
  return nlohmann::json();
}

void PrintCommands::printToThePager(int QUEIMP, int QUEPAG, int QUECON) {
  drv.keys({Event(key::Enter), Event(key::Down), Event(key::Enter)});
  {
    NoPrinters none;
    MENUSELECT(45, 1);
  }
  ProgramState& s = programState();
  s.QUEIMP = QUEIMP;
  s.QUEPAG = QUEPAG;
  s.QUECON = QUECON;
  drv.shots.clear();
}

TEST_F(PrintCommands, PrinterChoiceOffersTheTwoOtherDestinationsAndEscDoesNotLeave) {
  openConfig();
  drv.keys({Event(key::Enter), Event(key::Esc), Event(key::Down), Event(key::Enter)});
  {
    NoPrinters none;
    MENUSELECT(45, 1);
  }
  EXPECT_TRUE(drv.script.empty());
  EXPECT_TRUE(everShown("Não há impressora Instalada !!"));
  EXPECT_GE(shotsShowing("Seleção da impressora"), 2);  // still there after Esc
  EXPECT_EQ(programState().NOMEIMP, "Sem Impressora");
  nlohmann::json r = printerRecord(prog);
  EXPECT_EQ(r.value("NOMEIMP", ""), "Sem Impressora");
  EXPECT_EQ(r.value("SEQ0", ""), "\x0F");
  EXPECT_EQ(r.value("SEQ1", ""), "\x12");
}

TEST_F(PrintCommands, ReprintWithoutAPrintFileSaysSo) {
  openConfig();
  drv.keys({Event(key::Enter)});
  MENUSELECT(52);
  EXPECT_TRUE(everShown("Gere antes o arquivo a ser impresso!"));
}

TEST_F(PrintCommands, WithoutAPrinterTheReturnIsShownInThePager) {
  openConfig();
  std::string why;
  ASSERT_TRUE(installCodeLists(prog, nullptr, &why)) << why;  // as start-up leaves them
  tax::test::ReturnBuilder b("12345678909");
  b.withRegister({{"NOMECONTR", std::string("ANA PAGER")}});
  b.company("50000.00", "5000.00");
  ASSERT_TRUE(entry::writeReturns({b.data}).front().error.empty());
  printToThePager(1, 10, 1);  // the summary
  drv.type("12345678909").keys({Event(key::Enter), Event(key::PgDn), Event(key::Esc)});
  MENUSELECT(51);
  EXPECT_TRUE(drv.script.empty());
  EXPECT_TRUE(everShown("Nome: ANA PAGER"));
  EXPECT_TRUE(everShown("IMPOSTO A RESTITUIR"));
  EXPECT_TRUE(everShown("Página 1/1"));
  EXPECT_TRUE(fs::exists(prog + "NAO-DOS.TXT"));
}

TEST_F(PrintCommands, PagerMovesByPagesColumnsAndFindsText) {
  std::string first, second;
  for (int i = 0; i < 60; ++i) first += "linha " + std::to_string(i) + "\n";
  second = std::string(100, ' ') + "COLUNA LONGE\nfim";
  screen::Pager p({first, second}, "Teste");
  EXPECT_EQ(p.page(), 1);
  ASSERT_TRUE(p.find("COLUNA LONGE", 0));
  EXPECT_EQ(p.page(), 2);
  EXPECT_EQ(p.top(), 61);  // 60 lines and the rule between the pages
  EXPECT_EQ(p.left(), 90);
  EXPECT_FALSE(p.find("não existe", 0));
  drv.keys({Event(key::PgDn), Event(key::Right), Event(key::Esc)});
  screen::Pager q({first, second});
  q.run();
  EXPECT_EQ(q.top(), 24);
  EXPECT_EQ(q.left(), 10);
  EXPECT_TRUE(shows(drv.shots[1], "Página 1/2"));
}

// Page set 7 answered "Não" asks for a range of payment codes; "Todos" asks for the order; only
// the payments of codes in the range are printed, for every return of the register.
TEST_F(PrintCommands, PaymentsPageAsksTheCodeRangeAndTheOrder) {
  openConfig();
  std::string why;
  ASSERT_TRUE(installCodeLists(prog, nullptr, &why)) << why;
  for (const char* cpf : {"52998224725", "11144477735"}) {
    tax::test::ReturnBuilder b(cpf);
    b.withRegister({{"NOMECONTR", std::string("CONTRIBUINTE ") + cpf}});
    b.payment(10, "1000.00").set("I6_1", std::string("MEDICO DENTRO"));
    b.payment(26, "500.00").set("I6_1", std::string("ESCOLA FORA"));
    ASSERT_TRUE(entry::writeReturns({b.data}).front().error.empty());
  }
  printToThePager(1, 7, 3);
  drv.keys({Event('N')}).type("05").keys({Event(key::Enter)}).type("12").keys({Event(key::Enter)});
  drv.keys({Event(key::Enter), Event(key::Esc)});  // CPF order; the pager
  MENUSELECT(51);
  EXPECT_TRUE(drv.script.empty());
  EXPECT_TRUE(everShown("Imprime os pagamentos do código"));
  EXPECT_TRUE(everShown("Ordenado pelo Nome"));
  auto file = reports::readWholeFile(prog + "NAO-DOS.TXT");
  ASSERT_TRUE(file);
  EXPECT_NE(file->find("MEDICO DENTRO"), std::string::npos);
  EXPECT_EQ(file->find("ESCOLA FORA"), std::string::npos);
  EXPECT_NE(file->find("CONTRIBUINTE 52998224725"), std::string::npos);
  EXPECT_NE(file->find("CONTRIBUINTE 11144477735"), std::string::npos);
  EXPECT_LT(file->find("CONTRIBUINTE 11144477735"), file->find("CONTRIBUINTE 52998224725"));  // CPF order

  // Esc in the range box: nothing is printed.
  fs::remove(prog + "NAO-DOS.TXT");
  drv.keys({Event('N'), Event(key::Esc)});
  MENUSELECT(51);
  EXPECT_TRUE(drv.script.empty());
  EXPECT_FALSE(fs::exists(prog + "NAO-DOS.TXT"));
}

// "Vários": the contributors are marked in the marking list first; only the marked are printed.
TEST_F(PrintCommands, SeveralPrintsTheContributorsMarkedInItsList) {
  openConfig();
  std::string why;
  ASSERT_TRUE(installCodeLists(prog, nullptr, &why)) << why;
  for (const auto& [cpf, name] : {std::pair{"52998224725", "BIA MARCADA"}, std::pair{"11144477735", "ANA DEIXADA"}}) {
    tax::test::ReturnBuilder b(cpf);
    b.withRegister({{"NOMECONTR", std::string(name)}});
    b.company("50000.00", "5000.00");
    ASSERT_TRUE(entry::writeReturns({b.data}).front().error.empty());
  }
  printToThePager(1, 10, 2);
  drv.keys({Event(key::Down)}).type("S").keys({Event(key::Enter), Event(key::Esc)});  // BIA, in name order
  drv.keys({Event(key::Esc)});                                                          // the pager
  MENUSELECT(51);
  EXPECT_TRUE(drv.script.empty());
  EXPECT_TRUE(everShown("Impressão de vários contribuintes"));
  auto file = reports::readWholeFile(prog + "NAO-DOS.TXT");
  ASSERT_TRUE(file);
  EXPECT_NE(file->find("BIA MARCADA"), std::string::npos);
  EXPECT_EQ(file->find("ANA DEIXADA"), std::string::npos);
  EXPECT_EQ(entry::registerCpfs(true), std::vector<std::string>{"52998224725"});
}

}  // namespace
}  // namespace tx::shell::testing
