// Layout registry: structural invariants of every table and exact spot checks of the return tables.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>

#include "tx/store/layouts.h"

namespace tx {
namespace {

std::string upper(std::string s) {
  for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The field names a key expression reads: its identifiers that are not function names.
std::vector<std::string> keyFields(const std::string& key) {
  static const std::set<std::string> functions = {"STR", "STRZERO", "UPPER", "DTOS", "DTOC"};
  std::vector<std::string> out;
  std::string word;
  auto flush = [&](char next) {
    if (!word.empty() && !std::isdigit(static_cast<unsigned char>(word[0])) &&
        !(next == '(' && functions.count(upper(word))))
      out.push_back(word);
    word.clear();
  };
  for (char c : key) {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') word += c;
    else flush(c);
  }
  flush('\0');
  return out;
}

TEST(Layouts, KeyFieldsParserReadsIdentifiersOnly) {
  EXPECT_EQ(keyFields("CPF+str(I7_0,4)"), (std::vector<std::string>{"CPF", "I7_0"}));
  EXPECT_EQ(keyFields("STRZERO(BEM_NRO,2)+DAY_TRADE"), (std::vector<std::string>{"BEM_NRO", "DAY_TRADE"}));
  EXPECT_EQ(keyFields("HORAG+DTOC(DATAG)"), (std::vector<std::string>{"HORAG", "DATAG"}));
}

TEST(Layouts, EveryTableIsWellFormed) {
  std::set<std::string> tables;
  std::map<int, const Layout*> numbers;
  for (const auto& [number, layout] : allLayouts()) {
    SCOPED_TRACE(layout.name);
    EXPECT_TRUE(tables.insert(upper(layout.name)).second) << "table registered twice";
    // One number may name two tables only when they share the layout (ECACIDAD / IDOCIDAD).
    auto [it, fresh] = numbers.emplace(number, &layout);
    if (!fresh) { EXPECT_EQ(it->second->fields, layout.fields) << "number " << number << " names two layouts"; }
    EXPECT_FALSE(layout.fields.empty());
    EXPECT_LE(layout.fields.size(), 255u) << "a .DBF holds at most 255 fields";
    std::set<std::string> names;
    long length = 1;  // the deletion flag
    for (const auto& f : layout.fields) {
      SCOPED_TRACE(f.name);
      EXPECT_FALSE(f.name.empty());
      EXPECT_LE(f.name.size(), 10u);
      EXPECT_EQ(f.name, upper(f.name));
      EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(f.name[0])));
      for (char c : f.name) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '_');
      EXPECT_TRUE(names.insert(f.name).second) << "field twice";
      switch (f.type) {
        case FieldType::Character: EXPECT_GE(f.width, 1); EXPECT_LE(f.width, 512); break;
        case FieldType::Numeric:
          EXPECT_GE(f.width, 1);
          EXPECT_LE(f.width, 20);
          if (f.decimals > 0) { EXPECT_LE(f.decimals + 2, f.width); }
          break;
        case FieldType::Date: EXPECT_EQ(f.width, 8); break;
        case FieldType::Logical: EXPECT_EQ(f.width, 1); break;
        case FieldType::Memo: EXPECT_EQ(f.width, 10); break;
        default: ADD_FAILURE() << "unknown type";
      }
      if (f.type != FieldType::Numeric) { EXPECT_EQ(f.decimals, 0); }
      length += f.width;
    }
    EXPECT_LE(length, 65500) << "record longer than the table format allows";
  }
}

TEST(Layouts, ReturnTablesAreNumberedOneToTwentyOneAndTheirCopiesFollow) {
  for (int n = 1; n <= 21; ++n) {
    char name[8];
    snprintf(name, sizeof name, "IMP%02d", n);
    const Layout* l = layoutFor(n);
    ASSERT_NE(l, nullptr) << n;
    EXPECT_EQ(l->name, name);
    EXPECT_EQ(layoutNamed(name), l);
    // 21 is IMP21 itself; the copies of IMP02 ... IMP21 are created under 22 ... 41.
    if (n >= 2) { EXPECT_EQ(layoutFor(n + 20), l) << "work copy number " << n + 20; }
    EXPECT_EQ(l->fields.front().name, "CPF") << name;
    EXPECT_EQ(l->fields.front().width, 11) << name;
  }
  EXPECT_EQ(layoutNamed("imp09"), layoutFor(9));
}

TEST(Layouts, FieldCountsOfTheReturnTables) {
  struct Case { int number; size_t fields; } cases[] = {
      {1, 176}, {7, 210}, {9, 116}, {12, 93}, {21, 8}, {2, 83}, {3, 15}, {4, 43}, {5, 9}, {6, 21},
      {8, 23},  {10, 5},  {11, 9},  {13, 11}, {14, 3}, {15, 72}, {16, 32}, {17, 11}, {18, 9}, {19, 12}, {20, 38},
  };
  for (auto& c : cases) EXPECT_EQ(layoutFor(c.number)->fields.size(), c.fields) << "IMP" << c.number;
}

// Every field an index key of the catalogue or of a work copy reads is in the table.
TEST(Layouts, IndexKeysNameExistingFields) {
  struct Case { int number; const char* key; } cases[] = {
      {1, "CPF"}, {2, "CPF"}, {3, "CPF"}, {4, "CPF+str(I7_0,4)"}, {5, "CPF+STR(I8_0,4)"}, {6, "CPF+str(I6_3,2)"},
      {7, "CPF"}, {8, "CPF"}, {9, "CPF"}, {9, "UPPER(NOMECONTR)"}, {9, "ESTATUS"}, {10, "CPF"}, {11, "CPF"},
      {12, "CPF"}, {13, "CPF"}, {14, "CPF"}, {15, "CPF+ATV_BRASIL"}, {16, "CPF+ATV_BRASIL"},
      {17, "CPF+ATV_BRASIL"}, {18, "CPF+ATV_BRASIL"}, {19, "CPF+ATV_BRASIL+DTOS(DT_LC)"}, {20, "CPF"},
      {20, "CPF+CPFHERDE"}, {21, "CPF"}, {21, "NOM_BANCO"}, {21, "COD_CONTA"},
      // work copies
      {24, "str(I7_0)"}, {25, "str(I8_0)"}, {27, "STRZERO(BEM_NRO,2)+STRZERO(RVAR_NRO,2)+DAY_TRADE"},
      {28, "BEM_NRO"}, {30, "coddesp"}, {31, "codERR"}, {35, "cpf+ATV_BRASIL"}, {36, "cpf+ATV_BRASIL"},
      {37, "I8R_0"}, {38, "I9R_0"},
  };
  for (auto& c : cases) {
    const Layout* l = layoutFor(c.number);
    ASSERT_NE(l, nullptr) << c.number;
    for (const auto& f : keyFields(c.key)) EXPECT_GE(l->find(f), 0) << l->name << " key " << c.key << ": " << f;
  }
}

TEST(Layouts, ProgramFolderTablesHaveTheFieldsTheirKeysAndReadersName) {
  struct Case { int number; const char* table; const char* fields; } cases[] = {
      {44, "IMPCORRIG", "CPF UPPER(NOMECONTR)"},  {45, "HELPTXT", "UPPER(NOME)"},
      {46, "CODBENS", "GRUBEM CODBEM DESCBENS DESCGRUP DESPBEM TIPO"},
      {47, "CODEPEN", "CODDEP DESCRICAO"},        {48, "CODDIVI", "CODDIV DESCDIV"},
      {49, "DESPESA", "CODDES DESCDOA"},          {51, "UFIRM", "ANOMES SIMB_MOED TJM"},
      {52, "AUXBENS", "DESCRICAO"},               {53, "AUXPAG", "NOME"},
      {54, "LisErro", "CODERR"},                  {55, "BANCOS", "NUMBAN upper(NOMEBAN) CNPJBAN DEPOSITO DEBAUTO"},
      {57, "ListaIMP", "NRO_TERM"},               {58, "OCUPACAO", "CDPRO upper(OCUPACAO)"},
      {59, "CODNATUR", "CODAT UPPER(DESCRAT)"},   {60, "TABPAIS", "CODPAIS NOMPAIS"},
      {61, "TABEMBA", "CD_EX"},
      {62, "CONTAS", "CDCONTA NMDESCRICA CDSTATUS PAGINA LINHA TEMCPF TEMCGC LIVROCX TEMDESCR TEMOBSV"},
      {63, "FOLHAPG", "CPF"},                     {64, "TABMUNI", "UPPER(NOMEMUNI+UNIFED) NROMUNI"},
      {65, "TABLOGR", "upper(nomelogra)"},        {66, "STATUS", "cod DESCRICAO"},
      {67, "BOLETO", "NOSSONRO"},                 {68, "DETALH", "DESCRICAO VALORDOC PERCRECE PERCDESP"},
      {69, "CODABENS", "CODBEM DESCBENS"},        {70, "LISNOME", "NOMECONTR CPF"},
      {72, "AGENDA", "NOMEAG HORAG+DTOC(DATAG) ANOTAG"}, {73, "USOLOG", "NOMEAG CPF"},
      {74, "AUXFON", "NOME cgccpf"},              {75, "ECACIDAD", "NOME CNPJ CIDADE"},
      {75, "IDOCIDAD", "NOME CNPJ CIDADE"},       {76, "PRINTS", ""},
      {77, "AuxBanco", "CNPJ NOME I7_5"},         {78, "DECBENS", "CPF"},
      {79, "NOVO", "orig GRU COD"},               {80, "ULTANOS", "CPF+ANOBASE"},
      {94, "TAB_MUNI", "UPPER(NOMEMUNI+UNIFED) NROMUNI"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.table);
    const Layout* l = layoutNamed(c.table);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->name, c.table);
    const Layout* byNumber = layoutFor(c.number);
    ASSERT_NE(byNumber, nullptr);
    EXPECT_EQ(byNumber->fields, l->fields);
    for (const auto& f : keyFields(c.fields)) EXPECT_GE(l->find(f), 0) << f;
  }
  // The help texts live in the memo file.
  const Layout* help = layoutNamed("HELPTXT");
  ASSERT_NE(help, nullptr);
  bool memo = false;
  for (const auto& f : help->fields) memo = memo || f.type == FieldType::Memo;
  EXPECT_TRUE(memo);
}

TEST(Layouts, SpotChecksOfReferenceFields) {
  struct Case { const char* table; const char* field; char type; int width; int decimals; } cases[] = {
      {"AUXBENS", "DESCRICAO", 'C', 512, 0}, {"DECBENS", "I7_2", 'C', 512, 0}, {"DECBENS", "DATA_IMO", 'C', 10, 0},
      {"FOLHAPG", "QTDMES", 'N', 5, 1},      {"ULTANOS", "ALIQEFET", 'N', 5, 2}, {"AGENDA", "AVISAG", 'L', 1, 0},
      {"DETALH", "PERCDESP", 'N', 9, 2},     {"BOLETO", "NOSSONRO", 'N', 8, 0}, {"UFIRM", "ANOMES", 'C', 6, 0},
      {"CODBENS", "GRUBEM", 'C', 4, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.table) + "." + c.field);
    const Layout* l = layoutNamed(c.table);
    ASSERT_NE(l, nullptr);
    int i = l->find(c.field);
    ASSERT_GE(i, 0);
    EXPECT_EQ(static_cast<char>(l->fields[i].type), c.type);
    EXPECT_EQ(l->fields[i].width, c.width);
    EXPECT_EQ(l->fields[i].decimals, c.decimals);
  }
  EXPECT_EQ(layoutFor(57)->fields.size(), 5u);
  EXPECT_EQ(layoutFor(63)->fields.size(), 29u);
  EXPECT_EQ(layoutFor(78)->fields.size(), 32u);
  EXPECT_EQ(layoutFor(80)->fields.size(), 18u);
}

TEST(Layouts, SpotChecksOfReturnFields) {
  struct Case { const char* table; const char* field; char type; int width; int decimals; int position; } cases[] = {
      {"IMP01", "I3_01", 'N', 15, 2, 1},       {"IMP01", "I4_01", 'N', 15, 2, 2},
      {"IMP01", "I4_12", 'N', 15, 2, 24},      {"IMP01", "I3_13", 'N', 15, 2, 25},
      {"IMP01", "DATAPARTI2", 'D', 8, 0, -1},  {"IMP01", "I13_51", 'N', 15, 2, -1},
      {"IMP01", "SO_REC", 'L', 1, 0, 174},     {"IMP01", "NOVREG", 'L', 1, 0, 175},
      {"IMP02", "I1_21", 'N', 5, 1, -1},       {"IMP02", "I1_401", 'N', 15, 2, 47},
      {"IMP02", "I1_612", 'N', 15, 2, 82},     {"IMP03", "CODIDEPEN", 'N', 3, 0, 2},
      {"IMP04", "I7_2", 'C', 512, 0, 3},       {"IMP04", "AREAIMO", 'N', 9, 1, -1},
      {"IMP04", "FLAG2", 'L', 1, 0, 42},       {"IMP05", "I8_2", 'C', 512, 0, 3},
      {"IMP06", "I6_9", 'C', 250, 0, 8},       {"IMP06", "I6_412", 'N', 14, 2, 20},
      {"IMP07", "CPFNOME", 'C', 250, 0, 10},   {"IMP07", "FR1", 'N', 18, 8, -1},
      {"IMP07", "REC_MES01", 'N', 15, 2, 90},  {"IMP07", "VAL_USA12", 'N', 10, 4, 207},
      {"IMP07", "VAL_A3112", 'N', 15, 2, 209}, {"IMP08", "PER_RED1", 'N', 11, 8, -1},
      {"IMP08", "LOTE", 'C', 17, 0, 22},       {"IMP09", "SENACESSO", 'C', 50, 0, 30},
      {"IMP09", "CODACESSO", 'C', 46, 0, 29},  {"IMP09", "I13_5C", 'N', 15, 2, -1},
      {"IMP09", "HORAFIM", 'C', 8, 0, 115},    {"IMP12", "I2_113", 'N', 15, 2, 86},
      {"IMP12", "I2_713", 'N', 15, 2, 92},     {"IMP13", "VALODESP", 'N', 13, 2, 3},
      {"IMP15", "I3_12OD", 'N', 15, 2, 25},    {"IMP15", "I7_5V1", 'N', 6, 0, -1},
      {"IMP15", "I7_V1", 'C', 22, 0, -1},      {"IMP16", "CPF_NOME", 'C', 200, 0, 31},
      {"IMP17", "I8R_1", 'C', 512, 0, 5},      {"IMP18", "I9R_5", 'N', 15, 2, 8},
      {"IMP19", "VALOR", 'N', 14, 2, 4},       {"IMP20", "DESCRBEM", 'C', 512, 0, 7},
      {"IMP21", "NRO_CONTA", 'N', 16, 0, 6},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.table) + "." + c.field);
    const Layout* l = layoutNamed(c.table);
    ASSERT_NE(l, nullptr);
    int i = l->find(c.field);
    ASSERT_GE(i, 0);
    const FieldDef& f = l->fields[i];
    EXPECT_EQ(static_cast<char>(f.type), c.type);
    EXPECT_EQ(f.width, c.width);
    EXPECT_EQ(f.decimals, c.decimals);
    if (c.position >= 0) { EXPECT_EQ(i, c.position); }
  }
}

}  // namespace
}  // namespace tx
