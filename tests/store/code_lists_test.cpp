// Installed code lists: the file format, its errors, and the contents shipped under data/codes.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include "tx/store/code_lists.h"
#include "tx/store/layouts.h"

namespace tx {
namespace {

const Layout& layout(const char* name) {
  const Layout* l = layoutNamed(name);
  if (!l) throw std::runtime_error(std::string("no layout ") + name);
  return *l;
}

std::vector<Record> load(const char* table) {
  CodeListResult r = loadCodeList(table);
  EXPECT_TRUE(r.ok) << r.message;
  return r.rows;
}

TEST(CodeListFormat, ReadsColumnsByNameWithCommentsEscapesAndLineEnds) {
  const std::string text =
      "\xEF\xBB\xBF# fonte: teste\r\n"
      "DESPBEM\tGRUBEM\tTIPO\tDESCBENS\r\n"
      "\n"
      "Manutenção\t0111\t0\tApartamento\\tcom \\\\ barra\r\n"
      "# comentário no meio\n"
      "\t0201\t2\tVeículo\n";
  CodeListResult r = parseCodeList(text, layout("CODBENS"));
  ASSERT_TRUE(r.ok) << r.message;
  ASSERT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(r.rows[0].str("GRUBEM"), "0111");
  EXPECT_EQ(r.rows[0].str("DESPBEM"), "Manutenção");
  EXPECT_EQ(r.rows[0].str("DESCBENS"), "Apartamento\tcom \\ barra");
  EXPECT_EQ(r.rows[0].str("CODBEM"), "");  // not named: blank
  EXPECT_EQ(r.rows[1].num("TIPO"), Decimal(2));
  EXPECT_EQ(r.rows[1].str("DESPBEM"), "");
}

TEST(CodeListFormat, ReadsDatesLogicalsAndMemoLineBreaks) {
  CodeListResult agenda = parseCodeList("NOMEAG\tDATAG\tAVISAG\nANA\t31/12/2021\tS\nBIA\t20220105\tN\n",
                                        layout("AGENDA"));
  ASSERT_TRUE(agenda.ok) << agenda.message;
  EXPECT_EQ(agenda.rows[0].date("DATAG"), *Date::ymd(2021, 12, 31));
  EXPECT_TRUE(agenda.rows[0].logical("AVISAG"));
  EXPECT_EQ(agenda.rows[1].date("DATAG"), *Date::ymd(2022, 1, 5));
  EXPECT_FALSE(agenda.rows[1].logical("AVISAG"));

  CodeListResult help = parseCodeList("NOME\tTEXTO\nBENS\tlinha 1\\nlinha 2\n", layout("HELPTXT"));
  ASSERT_TRUE(help.ok) << help.message;
  EXPECT_EQ(help.rows[0].str("TEXTO"), "linha 1\nlinha 2");
}

TEST(CodeListFormat, BadInputGivesAMessageNamingTheLine) {
  struct Case { const char* text; const char* table; const char* expect; } cases[] = {
      {"", "CODEPEN", "falta a linha"},
      {"# só comentário\n", "CODEPEN", "falta a linha"},
      {"CODDEP\tNADA\n", "CODEPEN", "NADA não existe"},
      {"CODDEP\tCODDEP\n", "CODEPEN", "duas vezes"},
      {"CODDEP\tDESCRICAO\n11\n", "CODEPEN", "linha 2: 1 colunas, esperadas 2"},
      {"CODDEP\tDESCRICAO\n1a\tCônjuge\n", "CODEPEN", "não é um número"},
      {"CODDEP\tDESCRICAO\n123\tCônjuge\n", "CODEPEN", "CODDEP"},  // N(2) holds at most 99
      {"CODPAIS\tNOMPAIS\n1050\tBrasil\n", "TABPAIS", "CODPAIS"},  // C(3)
      {"CODDEP\tDESCRICAO\n11\tfim\\\n", "CODEPEN", "barra invertida"},
      {"CODDEP\tDESCRICAO\n11\tC\xF4njuge\n", "CODEPEN", "UTF-8"},
      {"NOMEAG\tDATAG\nANA\t31/02/2021\n", "AGENDA", "não é uma data"},
      {"NOMEAG\tAVISAG\nANA\tTALVEZ\n", "AGENDA", "não é S ou N"},
  };
  for (const auto& c : cases) {
    CodeListResult r = parseCodeList(c.text, layout(c.table), "teste.txt");
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_TRUE(r.rows.empty());
    EXPECT_NE(r.message.find(c.expect), std::string::npos) << r.message;
    EXPECT_NE(r.message.find("teste.txt"), std::string::npos) << r.message;
  }
}

TEST(CodeListFormat, MissingFileAndUnknownTableAreReportedNotThrown) {
  CodeListResult r = loadCodeListFile("/nonexistent/dir/CODEPEN.txt", layout("CODEPEN"));
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("/nonexistent/dir/CODEPEN.txt"), std::string::npos);
  r = loadCodeList("NAOEXISTE");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("NAOEXISTE"), std::string::npos);
}

TEST(CodeListFiles, DataFolderFollowsTheEnvironmentWhenSet) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("tx_codes_" + std::to_string(getpid()));
  fs::create_directories(dir / "codes");
  std::ofstream(dir / "codes" / "STATUS.txt") << "# teste\nCOD\tDESCRICAO\n42\tSó neste teste\n";
  setenv("TX_DATA_DIR", dir.c_str(), 1);
  EXPECT_EQ(codeListDir(), (dir / "codes").string());
  auto rows = load("STATUS");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].num("COD"), Decimal(42));
  unsetenv("TX_DATA_DIR");
  fs::remove_all(dir);
  EXPECT_NE(codeListDir(), (dir / "codes").string());
  EXPECT_FALSE(codeListDir().empty());
}

// Every shipped list parses against its layout, and its comment lines name where its rows come from:
// a public address (a repository file cited at its commit, a page, a package at its version) or this
// system itself. The Selic table is kept with the payments and names its publishers.
TEST(CodeListFiles, EveryInstalledListLoadsAndNamesItsSource) {
  ASSERT_FALSE(codeListDir().empty());
  const std::regex address(R"(https://\S+|\S+@\d+\.\d+\.\d+|deste sistema)");
  const std::regex repository(R"(github\.com/[^\s,()]+)");
  const std::regex cited(R"(github\.com/[^\s,()]+(?:(?!github\.com/).)*?commit [0-9a-f]{40})");
  for (const auto& name : installedCodeLists()) {
    SCOPED_TRACE(name);
    ASSERT_NE(layoutNamed(name), nullptr);
    CodeListResult r = loadCodeList(name);
    EXPECT_TRUE(r.ok) << r.message;
    std::ifstream in(codeListDir() + "/" + name + ".txt");
    std::string comments, line;
    while (std::getline(in, line) && line.rfind("#", 0) == 0) comments += line.substr(1);
    EXPECT_FALSE(comments.empty()) << "the list opens with comment lines";
    if (name == "UFIRM" || r.rows.empty()) continue;
    const bool named = std::regex_search(comments, address) || std::regex_search(comments, cited);
    EXPECT_TRUE(named) << "no source named in: " << comments;
    // A repository is cited at a commit, so the cited file can be read as it was.
    const auto repos = std::distance(std::sregex_iterator(comments.begin(), comments.end(), repository), {});
    const auto pinned = std::distance(std::sregex_iterator(comments.begin(), comments.end(), cited), {});
    EXPECT_EQ(repos, pinned) << comments;
  }
}

TEST(CodeListFiles, RequiredCodesArePresentAndKeysAreUnique) {
  struct Case { const char* table; const char* key; const char* code; const char* field; const char* value; } cases[] = {
      {"CODBENS", "GRUBEM", "0111", "DESCBENS", "Apartamento"},
      {"CODBENS", "GRUBEM", "0114", "DESCBENS", "Imóvel rural"},
      {"CODBENS", "GRUBEM", "0199", "DESCBENS", "Outros bens imóveis"},
      {"CODBENS", "GRUBEM", "0201", "TIPO", "2"},
      {"CODBENS", "GRUBEM", "0601", "TIPO", "5"},
      {"CODBENS", "GRUBEM", "0709", "DESCBENS", "Demais Fundos de Índice de Mercado (ETFs)"},
      {"CODBENS", "GRUBEM", "9906", "DESCBENS", "VGBL - Vida Gerador de Benefício Livre"},
      {"CODEPEN", "CODDEP", "31", "DESCRICAO",
       "Pais, avós e bisavós que, em 2021, receberam rendimentos, tributáveis ou não, até R$ 22.847,76"},
      {"CODDIVI", "CODDIV", "15", "DESCDIV", "Empréstimos contraídos no exterior"},
      {"CODDIVI", "CODDIV", "16", "DESCDIV", "Outras dívidas e ônus reais"},
      {"CODNATUR", "CODAT", "11", "DESCRAT", "Profissional liberal ou autônomo sem vínculo de emprego"},
      {"CODNATUR", "CODAT", "12", "DESCRAT", "Proprietário de empresa ou de firma individual ou empregad"},
      {"OCUPACAO", "CDPRO", "355", "OCUPACAO", "Corretor e administrador de imóveis"},
      {"NOVO", "ORIG", "72", "COD", "01"},
      {"NOVO", "ORIG", "97", "GRU", "99"},
      {"DESPESA", "CODDES", "10", "DESCDOA", "Médicos no Brasil"},
      {"DESPESA", "CODDES", "44", "DESCDOA", "Doações em 2021 - Estatuto do Idoso"},
      {"TABPAIS", "CODPAIS", "105", "NOMPAIS", "Brasil"},
      {"TABPAIS", "CODPAIS", "249", "NOMPAIS", "Estados Unidos"},
      {"TABPAIS", "CODPAIS", "013", "NOMPAIS", "Afeganistão"},  // leading zero kept
      {"TABPAIS", "CODPAIS", "200", "NOMPAIS", "Curaçao"},
      {"TABPAIS", "CODPAIS", "699", "NOMPAIS", "São Martinho, Ilha de (Parte Holandesa)"},
      {"BANCOS", "NUMBAN", "001", "CNPJBAN", "00000000000191"},
      {"BANCOS", "NUMBAN", "104", "DEBAUTO", "S"},
      {"BANCOS", "NUMBAN", "003", "DEBAUTO", "S"},
      {"UFIRM", "ANOMES", "202112", "TJM", "0.77"},
      {"CODABENS", "CODBEM", "41", "DESCBENS", "Caderneta de poupança"},
      {"CODABENS", "CODBEM", "12", "DESCBENS", "Casa"},
      {"NOVO", "ORIG", "12", "COD", "12"},
      {"STATUS", "COD", "7", "DESCRICAO", "Transmitida"},
      {"CONTAS", "CDCONTA", "5041", "LINHA", "4"},
  };
  std::map<std::string, std::vector<Record>> cache;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " " + c.code);
    auto& rows = cache[c.table];
    if (rows.empty()) rows = load(c.table);
    const Layout& l = layout(c.table);
    const bool numericKey = l.fields[l.find(c.key)].type == FieldType::Numeric;
    const Record* found = nullptr;
    for (const auto& r : rows) {
      std::string k = numericKey ? r.num(c.key).toString(0) : r.str(c.key);
      if (k == c.code) found = &r;
    }
    ASSERT_NE(found, nullptr);
    const FieldDef& f = l.fields[l.find(c.field)];
    std::string v = f.type == FieldType::Numeric ? found->num(c.field).toString(f.decimals) : found->str(c.field);
    EXPECT_EQ(v, c.value);
  }
  for (const char* t : {"CODBENS", "CODEPEN", "CODDIVI", "DESPESA", "TABPAIS", "BANCOS", "UFIRM", "NOVO", "CODABENS",
                        "STATUS", "CONTAS", "CODNATUR", "OCUPACAO"}) {
    const Layout& l = layout(t);
    const FieldDef& key = l.fields[0];
    std::set<std::string> seen;
    for (const auto& r : load(t)) {
      std::string k = key.type == FieldType::Numeric ? r.num(key.name).toString(0) : r.str(key.name);
      EXPECT_TRUE(seen.insert(k).second) << t << " repeats " << k;
    }
  }
}

// Codes that an earlier list shipped with a meaning no public source gives for this edition.
TEST(CodeListFiles, CodesWithoutASourceAreNotShipped) {
  struct Case { const char* table; const char* key; const char* code; } cases[] = {
      {"CODBENS", "GRUBEM", "0119"}, {"CODBENS", "GRUBEM", "0206"}, {"CODBENS", "GRUBEM", "0710"},
      {"CODBENS", "GRUBEM", "0711"}, {"CODBENS", "GRUBEM", "9907"}, {"CODBENS", "GRUBEM", "0503"},
      {"CODBENS", "GRUBEM", "0504"}, {"CODEPEN", "CODDEP", "12"},
      {"TABPAIS", "CODPAIS", "020"}, {"DESPESA", "CODDES", "50"},
  };
  for (const auto& c : cases) {
    const Layout& l = layout(c.table);
    const bool numericKey = l.fields[l.find(c.key)].type == FieldType::Numeric;
    for (const auto& r : load(c.table)) {
      std::string k = numericKey ? r.num(c.key).toString(0) : r.str(c.key);
      EXPECT_NE(k, c.code) << c.table;
    }
  }
}

TEST(CodeListFiles, AssetCodesAreConsistent) {
  std::set<std::string> current;
  for (const auto& r : load("CODBENS")) {
    const std::string g = r.str("GRUBEM");
    ASSERT_EQ(g.size(), 4u);
    EXPECT_EQ(g.substr(2), r.str("CODBEM")) << g;
    EXPECT_FALSE(r.str("DESCGRUP").empty()) << g;
    int tipo = std::stoi(r.num("TIPO").toString(0));
    EXPECT_TRUE(tipo == 0 || (tipo >= 2 && tipo <= 7)) << g;
    current.insert(g);
  }
  std::set<std::string> old;
  for (const auto& r : load("CODABENS")) old.insert(r.num("CODBEM").toString(0));
  for (const auto& r : load("NOVO")) {
    EXPECT_TRUE(old.count(r.num("ORIG").toString(0))) << r.num("ORIG");
    EXPECT_TRUE(current.count(r.str("GRU") + r.str("COD"))) << r.str("GRU") << r.str("COD");
  }
}

TEST(CodeListFiles, SelicMonthsAreContiguousAndSortAsText) {
  auto rows = load("UFIRM");
  ASSERT_GE(rows.size(), 36u);
  EXPECT_EQ(rows.front().str("ANOMES"), "201901");
  for (size_t i = 1; i < rows.size(); ++i) {
    const std::string a = rows[i - 1].str("ANOMES"), b = rows[i].str("ANOMES");
    EXPECT_LT(a, b);
    int ya = std::stoi(a.substr(0, 4)), ma = std::stoi(a.substr(4)), yb = std::stoi(b.substr(0, 4)),
        mb = std::stoi(b.substr(4));
    EXPECT_EQ(yb * 12 + mb, ya * 12 + ma + 1) << b;
    EXPECT_GT(rows[i].num("TJM"), Decimal());
    EXPECT_EQ(rows[i].str("SIMB_MOED"), "R$");
  }
}

TEST(CodeListFiles, MunicipalitiesCoverEveryStateWithTheirStatisticsAndTaxCodes) {
  const std::map<std::string, std::string> stateCode = {
      {"RO", "11"}, {"AC", "12"}, {"AM", "13"}, {"RR", "14"}, {"PA", "15"}, {"AP", "16"}, {"TO", "17"},
      {"MA", "21"}, {"PI", "22"}, {"CE", "23"}, {"RN", "24"}, {"PB", "25"}, {"PE", "26"}, {"AL", "27"},
      {"SE", "28"}, {"BA", "29"}, {"MG", "31"}, {"ES", "32"}, {"RJ", "33"}, {"SP", "35"}, {"PR", "41"},
      {"SC", "42"}, {"RS", "43"}, {"MS", "50"}, {"MT", "51"}, {"GO", "52"}, {"DF", "53"}};
  // IBGE code -> the tax authority's code, as printed on the authority's own documents.
  const std::map<std::string, std::string> known = {{"3550308", "7107"}, {"3304557", "6001"},
                                                    {"5300108", "9701"}, {"3106200", "4123"},
                                                    {"1100205", "0003"}};
  for (const char* table : {"TABMUNI", "TAB_MUNI"}) {
    SCOPED_TRACE(table);
    auto rows = load(table);
    EXPECT_GE(rows.size(), 5570u);
    std::set<std::string> states, codes, taxCodes;
    size_t knownFound = 0;
    for (const auto& r : rows) {
      const std::string uf = r.str("UNIFED"), ibge = r.str("CODIBGE"), nro = r.str("NROMUNI");
      ASSERT_TRUE(stateCode.count(uf)) << uf;
      states.insert(uf);
      EXPECT_EQ(ibge.substr(0, 2), stateCode.at(uf)) << r.str("NOMEMUNI");
      EXPECT_TRUE(codes.insert(ibge).second) << ibge;
      EXPECT_TRUE(nro.size() == 4 && nro.find_first_not_of("0123456789") == std::string::npos)
          << r.str("NOMEMUNI") << " [" << nro << "]";
      EXPECT_TRUE(taxCodes.insert(nro).second) << nro;
      if (auto k = known.find(ibge); k != known.end()) {
        EXPECT_EQ(nro, k->second) << r.str("NOMEMUNI");
        ++knownFound;
      }
    }
    EXPECT_EQ(states.size(), 27u);
    EXPECT_EQ(knownFound, known.size());
  }
}

TEST(CodeListFiles, AccountsPointAtSectionsTheTransferKnows) {
  std::set<std::string> payments;
  for (const auto& r : load("DESPESA")) payments.insert(r.num("CODDES").toString(0));
  for (const auto& r : load("CONTAS")) {
    SCOPED_TRACE(r.str("CDCONTA"));
    EXPECT_EQ(r.str("CDCONTA").size(), 4u);
    if (r.str("CDSTATUS") == "N") continue;
    EXPECT_EQ(r.str("CDSTATUS"), "S");
    const int section = std::stoi(r.num("PAGINA").toString(0));
    EXPECT_TRUE(section == 1 || section == 2 || section == 3 || section == 4 || section == 6 || section == 13);
    if (section == 6) { EXPECT_TRUE(payments.count(r.num("LINHA").toString(0))); }
  }
}

}  // namespace
}  // namespace tx
