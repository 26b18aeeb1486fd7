// The catalogue, ABERTURA and CRIA against real table files, read back by dbfread.
#include <gtest/gtest.h>

#include <fstream>

#include "catalogue_fixture.h"

namespace tx::cattest {
namespace {

using Catalogue = StoreFolders;

nlohmann::json F4(const char* n, const char* t, int w, int d = 0) { return {n, t, w, d}; }

TEST_F(Catalogue, SettingsTablesHaveTheirLayoutsAndTerminalDefaults) {
  ASSERT_TRUE(ABERTURA(42));
  ASSERT_TRUE(ensureTerminalRecord(42, "05"));
  ASSERT_TRUE(ensureTerminalRecord(42, "05"));  // already there: nothing added
  ASSERT_TRUE(ABERTURA(56));
  ASSERT_TRUE(ensureTerminalRecord(56, "05"));
  ASSERT_TRUE(ABERTURA(50));
  workAreas().closeAll();

  nlohmann::json configFields = {
      F4("NRO_TERM", "C", 2),  F4("ROTAANTER", "C", 80), F4("ROTADOANO", "C", 80), F4("ROTAREANT", "C", 80),
      F4("ROTARECEI", "C", 80), F4("ROTAJAVA", "C", 80),  F4("ROTABACK", "C", 80),  F4("DIRTRAB", "C", 80),
      F4("DIRPROV", "C", 80),  F4("DIRINST", "C", 80),   F4("QUEIMP", "N", 2),     F4("QUEMOD", "N", 1),
      F4("QUEPAG", "N", 2),    F4("QUECON", "N", 1),     F4("ENV_STAT", "N", 1),   F4("MARESQ", "N", 2),
      F4("INIFOL", "N", 2),    F4("LINETI", "N", 2),     F4("NRO_LIN", "N", 2),    F4("OPC_TRAN", "N", 2),
      F4("COMPAGA", "N", 1),   F4("IMPBEM", "C", 1),     F4("IMPBAL", "C", 1),     F4("MOSIMP", "C", 1),
      F4("MOSTEL", "C", 1),    F4("MOSCPF", "C", 1),     F4("ULT_TER", "N", 1),    F4("ULT_MOD", "N", 1),
      F4("ULT_CPF", "C", 11),  F4("XDRIVE", "C", 1),     F4("SOESTE", "N", 2),     F4("OPTTRAN", "N", 1),
      F4("NOVOIT", "N", 2),    F4("ULTBACK", "D", 8),    F4("OPCIRPF", "C", 1),    F4("NOMEAG", "C", 22),
      F4("OPCFIM", "N", 1)};
  auto config = readWithDbfread(prog + "CONFIG.DBF");
  ASSERT_FALSE(config.is_null());
  EXPECT_EQ(config["fields"], configFields);
  ASSERT_EQ(config["records"].size(), 1u);
  auto c = config["records"][0];
  const std::string programFolder = prog.substr(0, prog.size() - 1);
  std::pair<const char*, std::string> expected[] = {
      {"NRO_TERM", "05"}, {"ROTADOANO", programFolder}, {"DIRTRAB", programFolder}, {"ROTAANTER", root + "/TX2021"},
      {"QUEIMP", "1"},    {"QUEMOD", "1"},   {"QUEPAG", "1"},    {"QUECON", "1"},    {"ENV_STAT", "2"},
      {"MARESQ", "0"},    {"LINETI", "6"},   {"INIFOL", "0"},    {"NRO_LIN", "60"},  {"OPC_TRAN", "7"},
      {"COMPAGA", "1"},   {"IMPBEM", "1"},   {"IMPBAL", "1"},    {"MOSIMP", "S"},    {"MOSTEL", "S"},
      {"ULT_TER", "0"},   {"ULT_MOD", "1"},  {"ULT_CPF", ""},    {"XDRIVE", "C"},    {"SOESTE", "9"},
      {"OPTTRAN", "0"},   {"ULTBACK", "20220315"}, {"OPCIRPF", "J"}, {"OPCFIM", "0"}, {"NOMEAG", ""}};
  for (const auto& [f, v] : expected) EXPECT_EQ(c[f], v) << f;
  EXPECT_NE(c["ROTARECEI"].get<std::string>().find("IRPF2022"), std::string::npos);
  EXPECT_NE(c["ROTAREANT"].get<std::string>().find("IRPF2021"), std::string::npos);
  EXPECT_EQ(c["ROTAJAVA"], c["ROTARECEI"]);

  nlohmann::json coresFields = {
      F4("NRO_TERM", "C", 2),   F4("COR_TEL1", "N", 3),   F4("COR_TEL2", "N", 3),   F4("COR_TEL3", "N", 3),
      F4("COR_MENS", "N", 3),   F4("COR_PEGA", "N", 3),   F4("COR_HELP", "N", 3),   F4("COR_FERID", "N", 3),
      F4("COR_ESCOL", "N", 3),  F4("COR_ENCHE", "N", 3),  F4("COR_1_CLI", "C", 10), F4("COR_2_CLI", "C", 10),
      F4("COR_INI", "C", 10),   F4("COR_SAY", "C", 10),   F4("COR_GET", "C", 10),   F4("COR_CLI_HE", "C", 10),
      F4("COR_ESC_CL", "C", 10), F4("COR_ENCH_C", "C", 10)};
  auto cores = readWithDbfread(prog + "CORES.DBF");
  EXPECT_EQ(cores["fields"], coresFields);
  ASSERT_EQ(cores["records"].size(), 1u);
  nlohmann::json coresRecord = {
      {"NRO_TERM", "05"},    {"COR_TEL1", "30"},    {"COR_TEL2", "31"},    {"COR_TEL3", "63"},
      {"COR_MENS", "112"},   {"COR_PEGA", "15"},    {"COR_HELP", "112"},   {"COR_FERID", "28"},
      {"COR_ESCOL", "79"},   {"COR_ENCHE", "31"},   {"COR_1_CLI", "GR+/B"}, {"COR_2_CLI", "W+/B"},
      {"COR_INI", "W+/B"},   {"COR_SAY", "N/W+"},   {"COR_GET", "W/N"},    {"COR_CLI_HE", "N/W"},
      {"COR_ESC_CL", "W/R+"}, {"COR_ENCH_C", "W+/B"}};
  EXPECT_EQ(cores["records"][0], coresRecord);

  auto diret = readWithDbfread(prog + "DIRET05.DBF");
  EXPECT_EQ(diret["fields"], nlohmann::json({F4("SELEC", "C", 1), F4("DIRETOR", "C", 80)}));
  // Opened by number alone, the list is not filled in (that is the start-up check's job).
  EXPECT_EQ(diret["records"].size(), 0u);
}

TEST_F(Catalogue, DefineIsCreatedWithItsOneRecordAndTheDueDatesOfTheYear) {
  struct Case {
    const char* year;
    int fullYear;
  } cases[] = {{"22", 2022}, {"23", 2023}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.year);
    storeContext().CANOATUAL = k.year;
    fs::remove(prog + "DEFINE.DBF");
    ASSERT_TRUE(ABERTURA(43));
    ASSERT_TRUE(ABERTURA(43));  // opening again keeps the one record
    workAreas().closeAll();
    auto t = readWithDbfread(prog + "DEFINE.DBF");
    ASSERT_FALSE(t.is_null());
    nlohmann::json fields = {
        F4("VCTO1", "D", 8),        F4("VCTO2", "D", 8),        F4("VCTO3", "D", 8),        F4("VCTO4", "D", 8),
        F4("VCTO5", "D", 8),        F4("VCTO6", "D", 8),        F4("VCTO7", "D", 8),        F4("VCTO8", "D", 8),
        F4("VAL_SEG", "N", 5, 2),   F4("VAL_BYTE", "N", 5, 2),  F4("VAL_MIN", "N", 8, 2),   F4("COMO_SAL", "N", 1),
        F4("TEMP_SAL", "N", 2),     F4("TEMP_DES", "N", 2),     F4("VAL_CPMF", "N", 8, 4),  F4("VAL_DOLAR", "N", 8, 4),
        F4("BOL_BANCO", "C", 4),    F4("BOL_AGENCI", "C", 4),   F4("BOL_CONTA", "C", 6),    F4("BOL_NOME", "C", 30),
        F4("BOL_CNPJ", "C", 14),    F4("BOL_CPF", "C", 11),     F4("BOL_CARTEI", "C", 3),   F4("BOL_NOSNRO", "N", 8),
        F4("SER_SMTP", "C", 47),    F4("NOM_USUA", "C", 40),    F4("EMA_USUA", "C", 40),    F4("SEN_USUA", "C", 56),
        F4("MEMORIZ", "C", 1),      F4("VER_ATUAL", "C", 1),    F4("PROCESSA", "C", 1),     F4("PROGCOMP", "C", 1),
        F4("STATRAVA", "N", 2)};
    EXPECT_EQ(t["fields"], fields);
    ASSERT_EQ(t["records"].size(), 1u);
    auto r = t["records"][0];
    const char* due[] = {"0531", "0630", "0729", "0831", "0930", "1031", "1130", "1230"};
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(r["VCTO" + std::to_string(i + 1)], std::to_string(k.fullYear) + due[i]) << i;
    std::pair<const char*, const char*> values[] = {
        {"VAL_SEG", "1.00"},      {"VAL_BYTE", "0.50"},  {"VAL_MIN", "120.00"}, {"COMO_SAL", "2"},
        {"TEMP_SAL", "15"},       {"TEMP_DES", "4"},     {"VAL_CPMF", "0.0000"}, {"VAL_DOLAR", "5.5799"},
        {"PROCESSA", "N"},        {"PROGCOMP", "S"},     {"BOL_BANCO", ""},     {"SER_SMTP", ""},
        {"MEMORIZ", ""}};
    for (const auto& [f, v] : values) EXPECT_EQ(r[f], v) << f;
  }
}

TEST_F(Catalogue, CriaGivesTheCataloguedLayoutOrNothing) {
  struct Case {
    int number;
    const char* layoutOf;  // nullptr: nothing is created
  } cases[] = {{24, "IMP04"}, {41, "IMP21"}, {29, "IMP09"}, {9, "IMP09"}, {42, "CONFIG"}, {50, "DIRET"},
               {46, nullptr}, {71, nullptr}, {45, nullptr},  {0, nullptr},  {95, nullptr}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.number);
    std::string file = work + "T" + std::to_string(k.number);
    bool made = CRIA(k.number, file);
    EXPECT_EQ(made, k.layoutOf != nullptr);
    EXPECT_EQ(fs::exists(file + ".DBF"), k.layoutOf != nullptr);
    if (!k.layoutOf) continue;
    auto t = readWithDbfread(file + ".DBF");
    EXPECT_EQ(t["fields"], fieldsOf(*layoutNamed(k.layoutOf)));
    EXPECT_EQ(t["records"].size(), 0u);
  }
  // Creating the return tables tells the operator, with the two special names of 10 and 21.
  rec.progressTexts.clear();
  for (int n : {9, 10, 21}) CRIA(n, data + "X" + std::to_string(n));
  std::vector<std::string> shown;
  for (const auto& p : rec.progressTexts)
    if (!p.empty()) shown.push_back(p);
  EXPECT_EQ(shown, (std::vector<std::string>{"Criando IMP0922.DBF", "Criando IMP10.DBF", "Criando IMP21.DBF"}));
}

TEST_F(Catalogue, OpeningTheRegisterOnAFreshFolderMakesTheTableAndItsThreeIndexes) {
  storeContext().MOS_MENS = true;
  ASSERT_TRUE(ABERTURA(9));
  EXPECT_EQ(filesIn(data), (std::vector<std::string>{"IMP0922.DBF", "IMP0922.cdx", "IMP0922B.cdx", "IMP0922C.cdx"}));
  Table* t = workAreas().table(9);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(workAreas().selected(), 9);
  EXPECT_EQ(workAreas().alias(9), "IMP0922");
  EXPECT_EQ(t->indexCount(), 3);
  EXPECT_EQ(t->order(), 1);
  EXPECT_EQ(t->mode(), OpenMode::Shared);
  auto read = readWithDbfread(data + "IMP0922.DBF");
  EXPECT_EQ(read["fields"], fieldsOf(*layoutNamed("IMP09")));
  EXPECT_EQ(rec.progressTexts.front(), "Verificando o Arquivo " + data + "IMP0922");
  auto has = [&](const std::string& s) {
    return std::find(rec.progressTexts.begin(), rec.progressTexts.end(), s) != rec.progressTexts.end();
  };
  EXPECT_TRUE(has("Criando IMP0922.DBF"));
  EXPECT_TRUE(has("Criando o indice " + data + "IMP0922.cdx"));
  EXPECT_TRUE(has("Criando o indice " + data + "IMP0922B.cdx"));
  EXPECT_TRUE(has("Criando o indice " + data + "IMP0922C.cdx"));
  EXPECT_EQ(rec.progressTexts.back(), "");  // the window is closed again
  EXPECT_TRUE(rec.notices.empty());

  // The keys are the catalogued ones: order 2 is the name in upper case, order 3 the status.
  append({{"CPF", std::string("22222222222")}, {"NOMECONTR", std::string("beatriz")}, {"ESTATUS", Decimal(1)}});
  append({{"CPF", std::string("11111111111")}, {"NOMECONTR", std::string("Carlos")}, {"ESTATUS", Decimal(0)}});
  t->setOrder(2);
  ASSERT_TRUE(t->seek(Value(std::string("BEA"))));
  EXPECT_EQ(t->str("CPF"), "22222222222");
  t->setOrder(3);
  t->goTop();
  EXPECT_EQ(t->str("CPF"), "11111111111");
  // Asked exclusive, the register is held exclusively.
  ASSERT_TRUE(ABERTURA(9, true));
  EXPECT_EQ(workAreas().table(9)->mode(), OpenMode::Exclusive);
  ASSERT_TRUE(ABERTURA(42, true));  // CONFIG is always shared
  EXPECT_EQ(workAreas().table(42)->mode(), OpenMode::Shared);
}

TEST_F(Catalogue, AMissingFirstIndexPacksTheTableBeforeItIsBuiltAgain) {
  struct Case {
    int number;
    const char* removed;
    uint32_t recordsAfter;
  } cases[] = {{4, "IMP0422.cdx", 2}, {20, "IMP2022B.cdx", 3}, {20, "IMP2022.cdx", 2}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.removed);
    ASSERT_TRUE(ABERTURA(k.number));
    for (const char* cpf : {"33333333333", "11111111111", "22222222222"})
      append({{"CPF", std::string(cpf)}});
    Table* t = workAreas().current();
    t->setOrder(0);
    ASSERT_TRUE(t->goTo(2));
    ASSERT_TRUE(REC_LOCK(5));
    ASSERT_TRUE(t->deleteRecord());
    ASSERT_TRUE(t->unlock());
    workAreas().closeAll();
    ASSERT_TRUE(fs::remove(data + k.removed));

    ASSERT_TRUE(ABERTURA(k.number));
    EXPECT_TRUE(fs::exists(data + k.removed));
    t = workAreas().current();
    EXPECT_EQ(t->recCount(), k.recordsAfter);
    std::vector<std::string> seen;
    for (t->goTop(); !t->eof(); t->skip()) seen.push_back(t->str("CPF"));
    EXPECT_EQ(seen, (std::vector<std::string>{"22222222222", "33333333333"}));
    workAreas().closeAll();
    for (const auto& f : filesIn(data)) fs::remove(data + f);
  }
}

TEST_F(Catalogue, ExistingFilesAreFoundWhateverTheCaseOfTheirNames) {
  ASSERT_TRUE(ABERTURA(4));
  append({{"CPF", std::string("11111111111")}});
  workAreas().closeAll();
  fs::rename(data + "IMP0422.DBF", data + "imp0422.dbf");
  fs::rename(data + "IMP0422.cdx", data + "Imp0422.CDX");
  ASSERT_TRUE(ABERTURA(4));
  EXPECT_EQ(filesIn(data), (std::vector<std::string>{"Imp0422.CDX", "imp0422.dbf"}));
  Table* t = workAreas().current();
  ASSERT_TRUE(t->seek(Value(std::string("11111111111"))));
}

TEST_F(Catalogue, TheAccountIndexOfTheRuralBankTableLivesBesideItsTable) {
  std::string other = root + "/Outra pasta/";
  fs::create_directories(other);
  // The current folder is elsewhere: nothing lands there.
  const fs::path before = fs::current_path();
  fs::current_path(work);
  bool opened21 = ABERTURA(21);
  storeContext().NOMARQ = other + "IMP2122";
  bool opened41 = ABERTURA(41);
  fs::current_path(before);
  ASSERT_TRUE(opened21);
  ASSERT_TRUE(opened41);
  EXPECT_EQ(filesIn(data), (std::vector<std::string>{"COD_CONTA.cdx", "IMP2122.DBF", "IMP2122.cdx"}));
  EXPECT_EQ(filesIn(other), (std::vector<std::string>{"COD_CONTA.cdx", "IMP2122.DBF", "IMP2122.cdx"}));
  EXPECT_TRUE(filesIn(work).empty());
  EXPECT_EQ(workAreas().table(41)->indexCount(), 2);
  auto read = readWithDbfread(other + "IMP2122.DBF");
  EXPECT_EQ(read["fields"], fieldsOf(*layoutNamed("IMP21")));
}

TEST_F(Catalogue, EntriesNameTheirFilesFoldersModesAndKeys) {
  StoreContext& c = storeContext();
  c.NUSU = "07";
  struct Case {
    int number;
    std::string path;
    OpenRule rule;
    std::vector<std::pair<std::string, std::string>> indexes;
  } cases[] = {
      {4, data + "IMP0422", OpenRule::Caller, {{"CPF+str(I7_0,4)", data + "IMP0422"}}},
      {9, data + "IMP0922", OpenRule::Caller,
       {{"CPF", data + "IMP0922"}, {"UPPER(NOMECONTR)", data + "IMP0922B"}, {"ESTATUS", data + "IMP0922C"}}},
      {19, data + "IMP1922", OpenRule::Caller, {{"CPF+ATV_BRASIL+DTOS(DT_LC)", data + "IMP1922"}}},
      {21, data + "IMP2122", OpenRule::Caller, {{"CPF", data + "IMP2122"}, {"NOM_BANCO", data + "COD_CONTA"}}},
      {42, prog + "CONFIG", OpenRule::Shared, {{"NRO_TERM", prog + "CONFIG"}}},
      {43, prog + "DEFINE", OpenRule::Shared, {}},
      {50, prog + "DIRET07", OpenRule::Exclusive, {{"upper(DIRETOR)", prog + "DIRET07"}}},
      {55, prog + "BANCOS", OpenRule::Shared,
       {{"NUMBAN", prog + "BANCOS"}, {"upper(NOMEBAN)", prog + "BANCOSB"}, {"CNPJBAN", prog + "BANCOSC"}}},
      {57, prog + "ListaIMP", OpenRule::Shared, {{"NRO_TERM", prog + "ListaIMP"}}},
      {68, prog + "DETALH07", OpenRule::Exclusive, {}},
      {72, prog + "AGENDA", OpenRule::Shared,
       {{"NOMEAG", prog + "AGENDA"}, {"HORAG+DTOC(DATAG)", prog + "AGENDAB"}, {"ANOTAG", prog + "AGENDAC"}}},
      {75, prog + "IDOCIDAD", OpenRule::Shared, {{"NOME", prog + "IDOCIDAD"}}},
      {77, prog + "AuxBanco", OpenRule::Caller, {{"CNPJ", prog + "AuxBanco"}, {"NOME", prog + "AUXBANCOB"}}},
      {80, prog + "ULTANOS", OpenRule::Exclusive, {{"CPF+ANOBASE", prog + "ULTANOS"}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.number);
    auto e = catalogueEntry(k.number);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->path(), k.path);
    EXPECT_EQ(e->rule, k.rule);
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& i : e->indexes) got.emplace_back(i.key, i.path);
    EXPECT_EQ(got, k.indexes);
  }
  c.OPCIR_1 = 44;
  EXPECT_EQ(catalogueEntry(75)->name, "ECACIDAD");
  for (int n : {0, 22, 30, 40, 71, 81, 93, 95}) EXPECT_FALSE(catalogueEntry(n)) << n;

  struct Copy {
    int table;
    const char* name;
    const char* key;
  } copies[] = {{4, "TMP_0407", "str(I7_0)"},   {5, "TMP_0507", "str(I8_0)"},
                {7, "TMP_0707", "STRZERO(BEM_NRO,2)+STRZERO(RVAR_NRO,2)+DAY_TRADE"},
                {8, "TMP_0807", "BEM_NRO"},      {9, "TMP_0907", "cpf"},   {10, "TMP_1007", "coddesp"},
                {11, "TMP_1107", "codERR"},      {15, "TMP_1507", "cpf+ATV_BRASIL"},
                {16, "TMP_1607", "cpf+ATV_BRASIL"}, {17, "TMP_1707", "I8R_0"}, {18, "TMP_1807", "I9R_0"},
                {21, "TMP_2107", "cpf"}};
  for (const auto& k : copies) {
    SCOPED_TRACE(k.name);
    auto e = workCopyEntry(k.table);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number, k.table + 20);
    EXPECT_EQ(e->path(), work + k.name);
    EXPECT_EQ(e->rule, OpenRule::Exclusive);
    ASSERT_EQ(e->indexes.size(), 1u);
    EXPECT_EQ(e->indexes[0].key, k.key);
  }
  EXPECT_FALSE(workCopyEntry(0));
  EXPECT_FALSE(workCopyEntry(22));
}

TEST_F(Catalogue, AMissingTableWithoutALayoutIsAFailedOpen) {
  ASSERT_TRUE(ABERTURA(42));
  EXPECT_FALSE(ABERTURA(46));
  EXPECT_EQ(workAreas().table(46), nullptr);
  EXPECT_FALSE(fs::exists(prog + "CODBENS.DBF"));
  ASSERT_EQ(rec.notices.size(), 1u);
  EXPECT_EQ(rec.notices[0].lines, (std::vector<std::string>{"Arquivo " + prog + "CODBENS.DBF não existe!"}));
  // The help is opened only with both its table and its memo file.
  EXPECT_FALSE(ABERTURA(45));
  EXPECT_EQ(rec.notices.size(), 1u);
  ASSERT_TRUE(Table::create(prog + "HELPTXT.DBF", *layoutFor(45)));
  std::string memo = findFile(prog, "HELPTXT.DBT");
  ASSERT_FALSE(memo.empty());
  EXPECT_TRUE(ABERTURA(45));
  EXPECT_EQ(workAreas().table(45)->indexCount(), 1);
  workAreas().close(45);
  fs::remove(memo);
  EXPECT_FALSE(ABERTURA(45));
  EXPECT_EQ(workAreas().table(45), nullptr);
  EXPECT_EQ(rec.notices.size(), 1u);
  // Numbers the catalogue does not open.
  for (int n : {22, 35, 71, 99}) EXPECT_FALSE(ABERTURA(n)) << n;
}

TEST_F(Catalogue, TablesThatCannotBeOpenedOrCreatedAreReportedAndLeftClosed) {
  // A damaged table file.
  std::ofstream(data + "IMP0122.DBF") << "not a table";
  EXPECT_FALSE(ABERTURA(1));
  EXPECT_EQ(workAreas().table(1), nullptr);
  ASSERT_EQ(rec.notices.size(), 1u);
  EXPECT_EQ(rec.notices[0].lines.front(), "IMP0122.DBF não está disponível ");
  EXPECT_EQ(rec.notices[0].box, Box::Error);
  // A data folder that is not there: nothing can be created in it.
  rec.notices.clear();
  storeContext().LOCARQ = root + "/sumiu/";
  EXPECT_FALSE(ABERTURA(2));
  EXPECT_EQ(workAreas().table(2), nullptr);
  ASSERT_EQ(rec.notices.size(), 1u);
  EXPECT_EQ(rec.notices[0].lines.front(), "Não foi possível criar o arquivo " + root + "/sumiu/IMP0222.DBF");
  EXPECT_EQ(rec.notices[0].box, Box::Error);
  EXPECT_FALSE(fs::exists(root + "/sumiu"));
}

TEST_F(Catalogue, NetuseOpensInTheSelectedAreaUnderTheAliasGivenForThatOpenOnly) {
  ASSERT_TRUE(CRIA(42, work + "Copia"));
  selectArea(30);
  storeContext().APELIDO = "outro";
  ASSERT_TRUE(NETUSE(work + "Copia", false));
  EXPECT_EQ(workAreas().alias(30), "OUTRO");
  EXPECT_TRUE(storeContext().APELIDO.empty());
  // Held shared here, the table cannot be had exclusively: no message, the caller words it.
  selectArea(31);
  EXPECT_FALSE(NETUSE(work + "Copia", true));
  EXPECT_TRUE(rec.notices.empty());
  workAreas().close(30);
  ASSERT_TRUE(NETUSE(work + "copia.dbf", true));
  EXPECT_EQ(workAreas().alias(31), "COPIA");
  EXPECT_EQ(workAreas().table(31)->mode(), OpenMode::Exclusive);
  EXPECT_EQ(filesIn(work), std::vector<std::string>{"Copia.DBF"});
  // Already open under that alias: nothing is reopened.
  Table* before = workAreas().table(31);
  ASSERT_TRUE(NETUSE(work + "Copia", false));
  EXPECT_EQ(workAreas().table(31), before);
  EXPECT_TRUE(rec.notices.empty());
  selectArea(32);
  EXPECT_FALSE(NETUSE(work + "Nada", false));
  ASSERT_EQ(rec.notices.size(), 1u);
  EXPECT_EQ(rec.notices[0].lines, std::vector<std::string>{"Arquivo " + work + "Nada.DBF não existe!"});
  EXPECT_EQ(rec.notices[0].box, Box::Info);
}

TEST_F(Catalogue, ClosingRoutinesCloseTheirAreas) {
  for (int n : {1, 9, 21}) ASSERT_TRUE(ABERTURA(n));
  auto copy = workCopyEntry(4);
  ASSERT_TRUE(ABREARQ(24, true, copy->path(), copy->indexes[0].key));
  ASSERT_TRUE(ABERTURA(42));
  EXPECT_EQ(workAreas().openAreas(), (std::vector<int>{1, 9, 21, 24, 42}));
  EXPECT_EQ(filesIn(work), (std::vector<std::string>{"TMP_0405.DBF", "TMP_0405.cdx"}));
  FECHA_PROV();
  EXPECT_EQ(workAreas().openAreas(), (std::vector<int>{1, 9, 42}));
  ASSERT_TRUE(ABERTURA(21));
  FECHA_TODO();
  EXPECT_EQ(workAreas().openAreas(), (std::vector<int>{9, 42}));
}

TEST_F(Catalogue, VejaArqNamesTheFirstMissingTable) {
  for (const char* n : {"IMP0121.DBF", "IMP0221.DBF", "imp0321.dbf", "RUR121.DBF"}) {
    std::ofstream(data + n) << "x";
  }
  EXPECT_FALSE(VEJA_ARQ(3, data, "IMP", "21"));
  EXPECT_TRUE(rec.notices.empty());
  EXPECT_TRUE(VEJA_ARQ(5, data, "IMP", "21"));
  ASSERT_EQ(rec.notices.size(), 1u);
  EXPECT_EQ(rec.notices[0].lines, (std::vector<std::string>{"Não encontrado o Arquivo " + data + "IMP0421.DBF",
                                                            "Entre na pasta indicada para criá-lo"}));
  EXPECT_FALSE(VEJA_ARQ(1, data, "RUR", "21", 1));
  EXPECT_TRUE(VEJA_ARQ(2, data, "RUR", "21", 1));
}

}  // namespace
}  // namespace tx::cattest
