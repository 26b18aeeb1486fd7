// The print commands on the headless screen: printer choice, printing to the pager, reprint.
#include <fstream>

#include "return_builder.h"
#include "shell_fixture.h"
#include "tx/entry/return_tables.h"
#include "tx/reports/print_files.h"
#include "tx/screen/pager.h"
#include "tx/shell/print_prompts.h"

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

TEST_F(PrintCommands, PagerSearchGoesOnFromTheTopAfterTheLastOne) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += (i == 0 ? "TOPO " : i == 2 || i == 50 ? "ALFA " : "linha ") + std::to_string(i) + "\n";
  screen::Pager p({text});
  ASSERT_TRUE(p.findNext("ALFA"));
  EXPECT_EQ(p.top(), 2);
  ASSERT_TRUE(p.findNext("ALFA"));
  EXPECT_EQ(p.top(), 50);
  EXPECT_FALSE(p.wrapped());
  ASSERT_TRUE(p.findNext("ALFA"));  // past the last one: the first again
  EXPECT_EQ(p.top(), 2);
  EXPECT_TRUE(p.wrapped());
  ASSERT_TRUE(p.findNext("TOPO"));  // only above the top line
  EXPECT_EQ(p.top(), 0);
  EXPECT_TRUE(p.wrapped());
  EXPECT_FALSE(p.findNext("OMEGA"));
  EXPECT_EQ(p.top(), 0);

  // On screen: Ctrl+F asks, F3 goes on; the status row says when it started again at the top.
  drv.keys({Event(6)}).type("ALFA").keys({Event(key::Enter), Event(key::F(3)), Event(key::F(3)), Event(key::Esc)});
  screen::Pager q({text});
  q.run();
  EXPECT_TRUE(drv.script.empty());
  EXPECT_EQ(q.top(), 2);
  EXPECT_GE(shotsShowing("Procura recomeçada do início"), 1);
}

TEST_F(PrintCommands, MonthRangeOfTheCashBooks) {
  // A range: the months, then a page per month, the balance carried in and the rural summary.
  payments::BookOptions o;
  drv.keys({Event(key::Down), Event(key::Down), Event(key::Enter)})
      .type("03").keys({Event(key::Enter)}).type("05").keys({Event(key::Enter)})
      .keys({Event('N'), Event('S'), Event('S')});
  ASSERT_TRUE(ESCOLHE_COMO(2, o));
  EXPECT_TRUE(drv.script.empty());
  EXPECT_TRUE(everShown("Selecione"));
  EXPECT_EQ(o.MES_INIC, 3);
  EXPECT_EQ(o.MES_FINAL, 5);
  EXPECT_FALSE(o.AVANCA_PAG);
  EXPECT_TRUE(o.CALC_SALD);
  EXPECT_TRUE(o.IMPR_RESU);

  // A last month past 12 is asked again; Esc there gives up. The normal book asks no summary.
  drv.shots.clear();
  drv.keys({Event(key::Down), Event(key::Down), Event(key::Enter)})
      .type("10").keys({Event(key::Enter)}).type("13").keys({Event(key::Enter), Event(key::Esc)});
  EXPECT_FALSE(ESCOLHE_COMO(1, o));
  EXPECT_TRUE(drv.script.empty());
  EXPECT_GE(shotsShowing("Faixa de meses"), 2);

  // All months: January first, so no balance question; the rural summary only for kind 2.
  drv.shots.clear();
  drv.keys({Event(key::Up), Event(key::Up), Event(key::Enter), Event('S')});
  ASSERT_TRUE(ESCOLHE_COMO(1, o));
  EXPECT_TRUE(drv.script.empty());
  EXPECT_TRUE(o.wholeYear());
  EXPECT_TRUE(o.AVANCA_PAG);
  EXPECT_FALSE(o.CALC_SALD);
  EXPECT_FALSE(o.IMPR_RESU);
  EXPECT_FALSE(everShown("Calcula e Imprime saldo anterior ?"));
  EXPECT_FALSE(everShown("Deseja imprimir o Resumo"));

  // Esc at the list.
  drv.keys({Event(key::Esc)});
  EXPECT_FALSE(ESCOLHE_COMO(1, o));
}

// Report type 10 asks the months; the book printed holds only them.
TEST_F(PrintCommands, TheNormalCashBookPrintsTheMonthAsked) {
  openConfig();
  std::string why;
  ASSERT_TRUE(installCodeLists(prog, nullptr, &why)) << why;
  tax::test::ReturnBuilder b("12345678909");
  b.withRegister({{"NOMECONTR", std::string("ANA LIVRO")}});
  b.withTotals({{"CAL_AUTO", Decimal(3)}});
  for (auto [month, text] : {std::pair{1, "CONSULTA DE JANEIRO"}, std::pair{3, "CONSULTA DE MARCO"}})
    b.add(2, {{"I1_1", std::string("F")}, {"I1_2", std::string(text)}, {"I1_3", std::string("11144477735")},
              {"DT_LC", tax::test::day(10, month, 2021)}, {"I1_4", Decimal(100)}});
  ASSERT_TRUE(entry::writeReturns({b.data}).front().error.empty());
  printToThePager(10, 1, 1);
  drv.type("12345678909").keys({Event(key::Enter)});
  drv.keys({Event(key::Up), Event(key::Up), Event(key::Down), Event(key::Enter)}).type("3").keys({Event(key::Enter), Event('N'), Event(key::Esc)});
  MENUSELECT(51);
  EXPECT_TRUE(drv.script.empty());
  EXPECT_TRUE(everShown("Somente o Mês"));
  auto file = reports::readWholeFile(prog + "NAO-DOS.TXT");
  ASSERT_TRUE(file);
  EXPECT_NE(file->find("CONSULTA DE MARCO"), std::string::npos);
  EXPECT_EQ(file->find("CONSULTA DE JANEIRO"), std::string::npos);
  EXPECT_EQ(file->find("T E R M O"), std::string::npos);  // one month: no terms
}

// Report type 8 asks the letter: F1 lists those of the program folder; one not there is refused.
TEST_F(PrintCommands, TheLetterIsAskedAndOneNotFoundStopsTheJob) {
  openConfig();
  std::ofstream(prog + "LEMBRETE.TXT") << "Prezado cliente\r\n";
  printToThePager(8, 1, 1);
  drv.type("NADA").keys({Event(key::Enter), Event(key::Enter)});  // the name; the notice
  MENUSELECT(51);
  EXPECT_TRUE(drv.script.empty());
  EXPECT_TRUE(everShown("Tecle F1 para ver as cartas disponíveis"));
  EXPECT_TRUE(everShown("Carta não encontrada!"));
  EXPECT_FALSE(everShown("CPF do contribuinte:"));

  drv.shots.clear();
  drv.keys({Event(key::F(1)), Event(key::Enter), Event(key::Enter), Event(key::Esc)});  // the list; the CPF prompt
  MENUSELECT(51);
  EXPECT_TRUE(drv.script.empty());
  EXPECT_TRUE(everShown("LEMBRETE"));
  EXPECT_FALSE(everShown("Carta não encontrada!"));
  EXPECT_TRUE(everShown("CPF do contribuinte:"));
}

// Page set 6 asks which of receipts and cash-book expenses page 17 lists.
TEST_F(PrintCommands, TheIndividualIncomePageAsksReceiptsOrExpenses) {
  openConfig();
  std::string why;
  ASSERT_TRUE(installCodeLists(prog, nullptr, &why)) << why;
  tax::test::ReturnBuilder b("12345678909");
  b.withRegister({{"NOMECONTR", std::string("ANA CONSULTORIO")}});
  b.add(2, {{"I1_1", std::string("F")}, {"I1_2", std::string("PACIENTE RECEBIDO")}, {"I1_3", std::string("11144477735")},
            {"DT_LC", tax::test::day(10, 3, 2021)}, {"I1_4", Decimal(100)}});
  b.add(2, {{"I1_1", std::string("L")}, {"I1_2", std::string("ALUGUEL PAGO")}, {"I1_3", std::string("52998224725")},
            {"DT_LC", tax::test::day(10, 3, 2021)}, {"I1_4", Decimal(50)}});
  ASSERT_TRUE(entry::writeReturns({b.data}).front().error.empty());
  printToThePager(1, 6, 1);
  drv.keys({Event(key::Right), Event(key::Enter)});  // (2) the expenses only
  drv.type("12345678909").keys({Event(key::Enter), Event(key::Esc)});
  MENUSELECT(51);
  EXPECT_TRUE(drv.script.empty());
  EXPECT_TRUE(everShown("Receitas/Despesas"));
  auto file = reports::readWholeFile(prog + "NAO-DOS.TXT");
  ASSERT_TRUE(file);
  EXPECT_NE(file->find("ALUGUEL PAGO"), std::string::npos);
  EXPECT_EQ(file->find("PACIENTE RECEBIDO"), std::string::npos);
}

}  // namespace
}  // namespace tx::shell::testing
