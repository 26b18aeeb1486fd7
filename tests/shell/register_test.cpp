// The register of returns in the headless screen: finding a taxpayer here, in another folder or
// nowhere, registering a new one, the in-use warning, the list footer and type-ahead, the
// details with their masked credentials, and the updated tax and refund list; the spouse's
// return found in another folder by the spouse page.
#include "run_program.h"
#include "shell_fixture.h"
#include "tx/entry/blank_return.h"
#include "tx/entry/return_tables.h"
#include "tx/store/credentials.h"
#include "tx/store/layouts.h"

namespace tx::shell::testing {
namespace {

using screen::Event;
namespace key = screen::key;

class Register : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    std::string why;
    ASSERT_TRUE(installCodeLists(prog, nullptr, &why)) << why;
    other = root + "/Clientes Tres/";
    fs::create_directories(other);
    openConfig();
    // The terminal's folder list: this folder (selected) and the other one.
    ASSERT_TRUE(SAI_ABRE(50));
    programState().LOCARQ = other;
    registerDataFolder();
    programState().LOCARQ = data;
    registerDataFolder();
  }

  struct Taxpayer {
    std::string cpf, name;
    std::vector<std::pair<const char*, Value>> fields;
    std::vector<std::pair<int, std::string>> notes = {};  // pending notes (IMP11): code, text
  };
  // Writes returns into `folder` through the one writer of return tables.
  void addReturns(const std::string& folder, const std::vector<Taxpayer>& people) {
    std::vector<ReturnData> all;
    for (const auto& p : people) {
      ReturnData d;
      d.cpf = p.cpf;
      for (int n : {9, 1}) entry::applyBlankReturn(d.add(n), clock());
      d.single(9)->set("NOMECONTR", p.name);
      for (const auto& [f, v] : p.fields) ASSERT_TRUE(d.single(9)->set(f, v)) << f;
      for (const auto& [code, text] : p.notes) {
        Record& n = d.add(11);
        n.set("CODERR", Decimal(code));
        n.set("OBSERV", text);
      }
      all.push_back(d);
    }
    std::string here = storeContext().LOCARQ;
    storeContext().LOCARQ = folder;
    for (const auto& o : entry::writeReturns(all)) ASSERT_EQ(o.error, "") << o.cpf;
    storeContext().LOCARQ = here;
  }
  nlohmann::json registerOf(const std::string& folder) { return dbfRecords(folder + "IMP0922.DBF"); }

  std::string other;
};

// The spouse page fetches the spouse's amounts from the spouse's register record, found in
// another folder of the terminal; the spouse's own return, marked to fetch too, loses its mark.
TEST_F(Register, SpouseAmountsFetchedFromAnotherFolder) {
  addReturns(data, {{"11144477735", "ANA LIMA", {{"CPFCONJU", std::string("52998224725")}}}});
  addReturns(other, {{"52998224725",
                      "BRUNO COSTA",
                      {{"USAPADRAO", std::string("S")},
                       {"I13_20", Decimal(48000)},
                       {"I13_44", Decimal(1000)},
                       {"I13_45", Decimal(200)},
                       {"I13_35", Decimal(900)},
                       {"EXGSUSP", Decimal(30)},
                       {"I9_4", std::string("S")},
                       {"I13_1C", Decimal(7)}}}});
  // Alt+F3, the CPF as it is, "Busca" S, the spouse's mark taken off
  drv.type("11144477735").keys({Event(key::Enter), Event(key::Alt | key::F(3)), Event(key::Enter), Event('S'),
                                Event(key::Enter), Event('S'), Event(key::altLetter(U'T')), Event(key::Esc)});
  MENUSELECT(11);
  EXPECT_TRUE(drv.script.empty());
  EXPECT_TRUE(everShown("Deseja que o programa retire a marca da outra declaração?"));
  auto here = registerOf(data);
  ASSERT_EQ(here.size(), 1u);
  EXPECT_EQ(here[0].value("I9_4", ""), "S");
  EXPECT_EQ(here[0].value("I13_1C", ""), "48000.00");
  EXPECT_EQ(here[0].value("I13_2C", ""), "1000.00");
  EXPECT_EQ(here[0].value("I13_3C", ""), "200.00");
  EXPECT_EQ(here[0].value("I13_4C", ""), "900.00");
  EXPECT_EQ(here[0].value("I13_5C", ""), "30.00");
  EXPECT_EQ(here[0].value("I9_2", ""), "48330.00");
  EXPECT_EQ(here[0].value("DIRCONJU", ""), other.substr(0, other.size() - 1));
  auto spouse = registerOf(other);
  ASSERT_EQ(spouse.size(), 1u);
  EXPECT_EQ(spouse[0].value("I9_4", ""), "N");
  EXPECT_EQ(spouse[0].value("I13_1C", ""), "0.00");
}

TEST_F(Register, CpfFoundInAnotherFolderMakesThatFolderCurrent) {
  addReturns(data, {{"52998224725", "ANA LIMA", {}}});
  addReturns(other, {{"11144477735", "BRUNO COSTA", {}}});
  drv.type("11144477735").keys({Event(key::Enter), Event(key::Esc), Event(key::Esc)});
  MENUSELECT(12);
  EXPECT_TRUE(drv.script.empty());
  EXPECT_EQ(programState().LOCARQ, other);
  EXPECT_EQ(programState().ULT_CPF, "11144477735");
  EXPECT_EQ(configOf(prog, "07").value("ROTADOANO", ""), other.substr(0, other.size() - 1));
  for (const auto& r : dbfRecords(prog + "DIRET07.DBF"))
    EXPECT_EQ(r.value("SELEC", ""), r.value("DIRETOR", "") + "/" == other ? "S" : "N") << r.dump();
  EXPECT_TRUE(everShown("Lancamentos para BRUNO COSTA"));  // command 12: the account entries
  // The end of the work is stamped in the taxpayer's register record.
  auto reg = registerOf(other);
  ASSERT_EQ(reg.size(), 1u);
  EXPECT_EQ(reg[0].value("DATAFIM", ""), "20220315");
  EXPECT_EQ(reg[0].value("HORAFIM", ""), "09:00:00");
}

TEST_F(Register, CpfInNoFolderIsReportedOrRegisteredAnew) {
  addReturns(other, {{"52998224725", "ANA LIMA", {}}});
  // Command 12: the message, and back to the prompt.
  drv.type("11144477735").keys({Event(key::Enter), Event(key::Enter), Event(key::Esc)});
  MENUSELECT(12);
  EXPECT_TRUE(drv.script.empty());
  EXPECT_TRUE(everShown("O contribuinte não foi localizado em nenhum das pastas"));
  EXPECT_EQ(programState().LOCARQ, data);
  // Command 11: asked whether to register; "N" leaves nothing, "S" writes a new return.
  drv.shots.clear();
  drv.type("11144477735").keys({Event(key::Enter), Event('N')});
  drv.keys({Event(key::Enter), Event('S')}).type("CARLA NUNES").keys({Event(key::Enter)});
  drv.keys({Event(key::altLetter(U'T')), Event(key::Esc)});  // the new return opens; Alt+T leaves it saved
  MENUSELECT(11);
  EXPECT_TRUE(drv.script.empty());
  EXPECT_EQ(shotsShowing("em nenhuma das Pastas indicadas. Inclui?") > 0, true);
  EXPECT_TRUE(everShown("Nome do Contribuinte:"));
  auto reg = registerOf(data);
  ASSERT_EQ(reg.size(), 1u);
  EXPECT_EQ(reg[0].value("CPF", ""), "11144477735");
  EXPECT_EQ(reg[0].value("NOMECONTR", ""), "CARLA NUNES");
  EXPECT_EQ(reg[0].value("ESTATUS", ""), "2");  // a new return's values
  EXPECT_EQ(reg[0].value("USAPADRAO", ""), "S");
  EXPECT_EQ(dbfRecords(data + "IMP0122.DBF").size(), 1u);
  EXPECT_EQ(registerOf(other).size(), 1u);
}

TEST_F(Register, CommandElevenFetchesTheReceiptsOfDeliveredReturns) {
  // The official program's folder with a transmitted return of the first taxpayer.
  const std::string official = root + "/IRPF2022";
  fs::create_directories(official + "/APLICACAO/DADOS");
  auto w = tx::testing::runProgram({"python3", TX_DECLARATION_WRITER, official + "/Transmitidas", "full"});
  ASSERT_EQ(w.status, 0) << w.out;
  addReturns(data, {{"52998224725", "JOAO", {{"DENTREGA", *Date::ymd(2022, 4, 28)}}},
                    {"11144477735", "BRUNO COSTA", {{"DENTREGA", *Date::ymd(2022, 4, 29)}}},
                    {"39053344705", "CARLA NUNES", {}}});
  programState().ROTAJAVA = official + "/APLICACAO/DADOS";
  drv.keys({Event(key::Esc)});
  MENUSELECT(11);
  EXPECT_TRUE(drv.script.empty());
  // The delivered return with a transmitted file has its receipt; the others are as they were.
  for (const auto& r : registerOf(data))
    EXPECT_EQ(r.value("NRORECIBO", ""), r.value("CPF", "") == "52998224725" ? "123456789091" : "") << r.dump();
}

TEST_F(Register, WrongCpfShowsTheRightDigits) {
  drv.type("11144477736").keys({Event(key::Enter), Event(key::Enter), Event(key::Esc)});
  MENUSELECT(11);
  EXPECT_TRUE(everShown("ATENÇÃO! CPF 111.444.777-36 está incorreto."));
  EXPECT_TRUE(everShown("O dígito para esse número é:35"));
}

TEST_F(Register, ReturnOpenOnAnotherTerminalAsksFirst) {
  addReturns(data, {{"11144477735", "ANA LIMA", {{"NUSUAT", std::string("03")}}}});
  drv.type("11144477735").keys({Event(key::Enter), Event('N'), Event(key::Esc)});
  MENUSELECT(11);
  EXPECT_TRUE(drv.script.empty());
  EXPECT_TRUE(everShown("A declaração desse contribuinte está ou ficou aberta no terminal 03"));
  EXPECT_FALSE(everShown(" CPF:111.444.777-35"));  // "N": nothing opened
  // "S" opens it.
  drv.shots.clear();
  drv.type("11144477735").keys({Event(key::Enter), Event('S'), Event(key::altLetter(U'T')), Event(key::Esc)});
  MENUSELECT(11);
  EXPECT_TRUE(everShown(" CPF:111.444.777-35 - ANA LIMA"));
}

TEST_F(Register, ListFooterCountsAndTypeAhead) {
  auto receipt = Value(std::string("123456789091"));
  addReturns(data, {{"11144477735", "ANA LIMA", {{"RECIBOATU", receipt}}},
                    {"52998224725", "MARCOS PAIVA", {{"RECIBOATU", receipt}}},
                    {"39053344705", "ZULEICA REIS", {{"TEMRURAL", std::string("S")}}},
                    {"10000000108", "BETO ALVES", {{"USAPADRAO", std::string("N")}}}});
  // F2: the list; "M" jumps to the first name with M; Enter takes it; Enter confirms the CPF.
  drv.keys({Event(key::F(2)), Event('M'), Event(key::Enter), Event(key::Enter), Event(key::Esc), Event(key::Esc)});
  MENUSELECT(12);
  EXPECT_TRUE(drv.script.empty());
  EXPECT_TRUE(everShown("   4 Decla. 2 Entregues  75.00% Simples  25.00% Compl  2 1 3 simp. 1 comp."));
  EXPECT_TRUE(everShown("Nome do Contribuinte"));
  // Headings ruled off by "═", columns by "│", crossing where they meet.
  EXPECT_TRUE(everShown("══════╪═"));
  EXPECT_TRUE(everShown("│529.982.247-25"));
  EXPECT_EQ(programState().ULT_CPF, "52998224725");
  // F8: only the returns with rural activity.
  drv.shots.clear();
  drv.keys({Event(key::F(8)), Event(key::Esc), Event(key::Esc)});
  MENUSELECT(12);
  EXPECT_TRUE(everShown("   1 Decla. 0 Entregues 100.00% Simples   0.00% Compl  0 1 1 simp. 0 comp."));
  EXPECT_TRUE(everShown("ZULEICA REIS"));
  EXPECT_FALSE(everShown("MARCOS PAIVA"));
  // "1" jumps in CPF order (10000000108 is the lowest CPF).
  drv.keys({Event(key::F(1)), Event('1'), Event(key::Enter), Event(key::Enter), Event(key::Esc), Event(key::Esc)});
  MENUSELECT(12);
  EXPECT_EQ(programState().ULT_CPF, "10000000108");
}

TEST_F(Register, NameSearchTakesTheNearestName) {
  addReturns(data, {{"11144477735", "ANA LIMA", {}}, {"52998224725", "MARCOS PAIVA", {}}});
  // Empty CPF, then the name: not there exactly, the short list opens on the nearest one.
  drv.keys({Event(key::Enter)}).type("MAR").keys({Event(key::Enter), Event(key::Enter), Event(key::Esc), Event(key::Esc)});
  MENUSELECT(12);
  EXPECT_TRUE(drv.script.empty());
  EXPECT_EQ(programState().ULT_CPF, "52998224725");
}

TEST_F(Register, NameOnlyInAnotherFolderMakesThatFolderCurrent) {
  addReturns(data, {{"11144477735", "ANA LIMA", {}}});
  addReturns(other, {{"52998224725", "MARCOS PAIVA", {}}});
  drv.keys({Event(key::Enter)}).type("MARC").keys({Event(key::Enter), Event(key::Esc), Event(key::Esc)});
  MENUSELECT(12);
  EXPECT_TRUE(drv.script.empty());
  EXPECT_EQ(programState().ULT_CPF, "52998224725");
  EXPECT_EQ(programState().LOCARQ, other);
}

TEST_F(Register, DetailsKeepCredentialsMaskedUnlessOneIsAsked) {
  std::string why;
  auto k = CredentialKey::open(prog, true, &why);
  ASSERT_TRUE(k) << why;
  auto code = protectCredential(*k, kAccessCode, "COD123456", &why);
  auto pass = protectCredential(*k, kAccessPassword, "Senha@Forte9", &why);
  ASSERT_TRUE(code && pass) << why;
  addReturns(data, {{"11144477735", "ANA LIMA", {{"CODACESSO", *code}, {"SENACESSO", *pass}}}});
  drv.type("11144477735").keys({Event(key::F(6)), Event('s'), Event('c'), Event(key::Enter), Event(key::Esc)});
  MENUSELECT(11);
  // F6 on the prompt: every picture of the details; the first shows neither in clear.
  std::vector<const screen::Surface*> details;
  for (const auto& s : drv.shots)
    if (shows(s, "S=mostra a senha")) details.push_back(&s);
  ASSERT_EQ(details.size(), 3u);
  EXPECT_FALSE(shows(*details[0], "Senha@Forte9"));
  EXPECT_FALSE(shows(*details[0], "COD123456"));
  EXPECT_TRUE(shows(*details[0], "Senha ********"));
  EXPECT_TRUE(shows(*details[1], "Senha@Forte9"));
  EXPECT_FALSE(shows(*details[1], "COD123456"));
  EXPECT_TRUE(shows(*details[2], "COD123456"));
  EXPECT_FALSE(shows(*details[2], "Senha@Forte9"));
}

TEST_F(Register, WorkCopyLeftByThisTerminalIsOfferedForRecovery) {
  addReturns(data, {{"11144477735", "ANA LIMA", {{"NUSUAT", std::string("07")}}}});
  // F4 without a work copy: nothing to recover.
  drv.keys({Event(key::F(4)), Event(key::Enter), Event(key::Esc)});
  MENUSELECT(11);
  EXPECT_TRUE(drv.script.empty());
  EXPECT_TRUE(everShown("Impossível recuperar o último CPF."));
  // The work copy of this terminal holds the CPF: the question, then F4 takes it at once.
  auto copy = workCopyEntry(9);
  ASSERT_TRUE(copy);
  ASSERT_TRUE(Table::create(copy->path(), *layoutFor(9)));
  {
    Status st;
    auto t = Table::open(copy->path(), OpenMode::Exclusive, &st);
    ASSERT_TRUE(t) << st.message;
    ASSERT_TRUE(t->tryAppend());
    ASSERT_TRUE(t->put("CPF", std::string("11144477735")));
    ASSERT_TRUE(t->unlock());
  }
  drv.shots.clear();
  // "N": opened from the folder's tables; F4 then recovers what its work copies hold
  drv.type("11144477735").keys({Event(key::Enter), Event('N'), Event(key::altLetter(U'T'))});
  drv.keys({Event(key::F(4)), Event(key::altLetter(U'T')), Event(key::Esc)});
  MENUSELECT(11);
  EXPECT_TRUE(drv.script.empty());
  EXPECT_TRUE(everShown("A declaração desse contribuinte não terminou corretamente."));
  EXPECT_GE(shotsShowing(" CPF:111.444.777-35 - ANA LIMA"), 2);
  EXPECT_FALSE(everShown("Impossível recuperar o último CPF."));
}

// The Selic table of the program folder replaced by the given months.
void setSelic(const std::vector<std::pair<std::string, std::string>>& months) {
  ASSERT_TRUE(ABERTURA(51));  // a shared table: the whole table is locked for the change
  ASSERT_TRUE(FIL_LOCK(5));
  Table* t = selectArea(51);
  Status zapped = t->zap();
  ASSERT_TRUE(zapped) << zapped.message;
  for (const auto& [ym, rate] : months) {
    ASSERT_TRUE(t->tryAppend());
    ASSERT_TRUE(t->put("ANOMES", ym));
    ASSERT_TRUE(t->put("TJM", *Decimal::parse(rate)));
    ASSERT_TRUE(t->unlock());
  }
  workAreas().close(51);
}

TEST_F(Register, UpdatedTaxesAndRefundsTreatNoQuotasAsOne) {
  clockNow = std::make_shared<FixedClock>(*Date::ymd(2022, 8, 10), 9 * 3600);
  setClock(clockNow);
  setSelic({{"202205", "1.03"}, {"202206", "1.02"}, {"202207", "1.03"}});
  addReturns(data, {{"11144477735", "ANA LIMA", {{"IMPPGRE", Decimal(1000)}, {"QTD_QUOTA", Decimal(0)}}},
                    {"52998224725", "MARCOS PAIVA", {{"IMPPGRE", Decimal(-500)}}},
                    {"39053344705", "ZULEICA REIS", {{"IMPPGRE", Decimal(900)}, {"QTD_QUOTA", Decimal(3)}}},
                    {"10000000108", "BETO ALVES", {}}});
  drv.keys({Event(key::F(5)), Event(key::Esc), Event(key::Esc)});
  MENUSELECT(11);
  EXPECT_TRUE(drv.script.empty());
  EXPECT_TRUE(everShown("Imposto ou devolução atualizado."));
  // Selic after May up to August: 1.02 + 1.03, plus 1 % of the month.
  std::map<std::string, nlohmann::json> rows;
  for (const auto& r : dbfRecords(prog + "IMPCORRIG.DBF")) rows[r.value("CPF", "")] = r;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows["11144477735"].value("IMPOSTO", ""), "1000.00");
  EXPECT_EQ(rows["11144477735"].value("CORRIGI", ""), "1030.50");
  EXPECT_EQ(rows["52998224725"].value("RESTITU", ""), "500.00");
  EXPECT_EQ(rows["52998224725"].value("CORRIGI", ""), "515.25");
  EXPECT_EQ(rows["39053344705"].value("IMPOSTO", ""), "300.00");
  EXPECT_EQ(rows["39053344705"].value("CORRIGI", ""), "309.15");
}

TEST_F(Register, StaleSelicOnlyWarns) {
  struct Case {
    int y, m, d;
    const char* last;
    bool stale;
  } cases[] = {{2022, 8, 10, "202206", true}, {2023, 1, 10, "202212", false}, {2023, 1, 10, "202211", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.last);
    setClock(std::make_shared<FixedClock>(*Date::ymd(c.y, c.m, c.d), 9 * 3600));
    setSelic({{c.last, "1.00"}});
    drv.shots.clear();
    // The warning takes Enter; the list closes with Esc. Then Esc leaves the prompt.
    drv.keys({Event(key::F(5)), Event(c.stale ? key::Enter : key::Esc), Event(key::Esc)});
    MENUSELECT(11);
    EXPECT_TRUE(drv.script.empty());
    EXPECT_EQ(everShown("Atenção! A tabela da Selic não está atualizada."), c.stale);
    EXPECT_EQ(everShown("Imposto ou devolução atualizado."), !c.stale);
  }
}

TEST_F(Register, PendenciesOfTheCurrentTaxpayer) {
  addReturns(data, {{"11144477735", "ANA LIMA", {}},
                    {"52998224725", "MARCOS PAIVA", {}, {{7, "Falta o endereço"}, {3, "Falta a data de nascimento"}}}});
  drv.type("11144477735").keys({Event(key::F(11)), Event(key::Enter), Event(key::Esc)});
  MENUSELECT(11);
  EXPECT_TRUE(drv.script.empty());
  EXPECT_TRUE(everShown("Não existem pendências nesse CPF"));
  // The notes of the typed taxpayer, by code.
  drv.shots.clear();
  drv.type("52998224725").keys({Event(key::F(11)), Event(key::Esc), Event(key::Esc)});
  MENUSELECT(11);
  EXPECT_TRUE(drv.script.empty());
  const screen::Surface* list = nullptr;
  for (const auto& shot : drv.shots)
    if (shows(shot, "Pendências")) list = &shot;
  ASSERT_NE(list, nullptr);
  auto rowOf = [&](const std::string& text) {
    for (int r = 0; r < screen::kRows; ++r)
      if (list->rowText(r).find(text) != std::string::npos) return r;
    return -1;
  };
  int third = rowOf("Falta a data de nascimento"), seventh = rowOf("Falta o endereço");
  ASSERT_GE(third, 0);
  EXPECT_GT(seventh, third);  // code 3 before code 7
  EXPECT_NE(list->rowText(third).find("3 "), std::string::npos) << list->rowText(third);
  EXPECT_FALSE(everShown("Não existem pendências nesse CPF"));
}

TEST_F(Register, StatusCommands) {
  addReturns(data, {{"11144477735", "ANA LIMA", {}}});
  // 27,3: the protected status goes to DEFINE.
  drv.keys({Event(key::Home)}).type("09").keys({Event(key::Enter)});
  MENUSELECT(27, 3);
  EXPECT_EQ(programState().STATRAVA, 9);
  EXPECT_EQ(dbfRecords(prog + "DEFINE.DBF").at(0).value("STATRAVA", ""), "9");
  // 27,1: the register's list opens on the status column; the return gets status 1 ("Cadastrada"),
  // its text shown, and Esc leaves the list.
  drv.keys({Event(key::Enter), Event(key::Home)}).type("01").keys({Event(key::Enter), Event(key::Enter), Event(key::Esc)});
  MENUSELECT(27, 1);
  EXPECT_EQ(registerOf(data).at(0).value("ESTATUS", ""), "1");
  EXPECT_TRUE(everShown("Cadastrada"));
}

}  // namespace
}  // namespace tx::shell::testing
