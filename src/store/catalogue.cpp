// The table catalogue: number, file, folder, open mode and index keys of every table.
#include <cctype>
#include <cstdio>

#include "tx/store/catalogue.h"
#include "tx/store/layouts.h"
#include "tx/store/text.h"

namespace tx {
namespace {

struct Key {
  const char* key;
  const char* file;  // index file name; nullptr = the default (table name, then + "B", + "C")
};

struct Row {
  int number;
  const char* name;  // nullptr: named by rule (IMPnnyy, DIRETtt, DETALHtt, 41, 75)
  FolderKind folder;
  OpenRule rule;
  std::vector<Key> keys;
};

const std::vector<Row>& rows() {
  using F = FolderKind;
  using R = OpenRule;
  static const std::vector<Row> r = {
      {1, nullptr, F::Data, R::Caller, {{"CPF", nullptr}}},
      {2, nullptr, F::Data, R::Caller, {{"CPF", nullptr}}},
      {3, nullptr, F::Data, R::Caller, {{"CPF", nullptr}}},
      {4, nullptr, F::Data, R::Caller, {{"CPF+str(I7_0,4)", nullptr}}},
      {5, nullptr, F::Data, R::Caller, {{"CPF+STR(I8_0,4)", nullptr}}},
      {6, nullptr, F::Data, R::Caller, {{"CPF+str(I6_3,2)", nullptr}}},
      {7, nullptr, F::Data, R::Caller, {{"CPF", nullptr}}},
      {8, nullptr, F::Data, R::Caller, {{"CPF", nullptr}}},
      {9, nullptr, F::Data, R::Caller, {{"CPF", nullptr}, {"UPPER(NOMECONTR)", nullptr}, {"ESTATUS", nullptr}}},
      {10, nullptr, F::Data, R::Caller, {{"CPF", nullptr}}},
      {11, nullptr, F::Data, R::Caller, {{"CPF", nullptr}}},
      {12, nullptr, F::Data, R::Caller, {{"CPF", nullptr}}},
      {13, nullptr, F::Data, R::Caller, {{"CPF", nullptr}}},
      {14, nullptr, F::Data, R::Caller, {{"CPF", nullptr}}},
      {15, nullptr, F::Data, R::Caller, {{"CPF+ATV_BRASIL", nullptr}}},
      {16, nullptr, F::Data, R::Caller, {{"CPF+ATV_BRASIL", nullptr}}},
      {17, nullptr, F::Data, R::Caller, {{"CPF+ATV_BRASIL", nullptr}}},
      {18, nullptr, F::Data, R::Caller, {{"CPF+ATV_BRASIL", nullptr}}},
      {19, nullptr, F::Data, R::Caller, {{"CPF+ATV_BRASIL+DTOS(DT_LC)", nullptr}}},
      {20, nullptr, F::Data, R::Caller, {{"CPF", nullptr}, {"CPF+CPFHERDE", nullptr}}},
      // The account index lives beside its table, so each data folder keeps its own.
      {21, nullptr, F::Data, R::Caller, {{"CPF", nullptr}, {"NOM_BANCO", "COD_CONTA"}}},
      {41, nullptr, F::Named, R::Caller, {{"CPF", nullptr}, {"NOM_BANCO", "COD_CONTA"}}},
      {42, "CONFIG", F::Program, R::Shared, {{"NRO_TERM", nullptr}}},
      {43, "DEFINE", F::Program, R::Shared, {}},
      {44, "IMPCORRIG", F::Program, R::Exclusive, {{"CPF", nullptr}, {"UPPER(NOMECONTR)", nullptr}}},
      {45, "HELPTXT", F::Program, R::Shared, {{"UPPER(NOME)", nullptr}}},
      {46, "CODBENS", F::Program, R::Shared, {{"GRUBEM", nullptr}}},
      {47, "CODEPEN", F::Program, R::Shared, {{"CODDEP", nullptr}}},
      {48, "CODDIVI", F::Program, R::Shared, {{"CODDIV", nullptr}}},
      {49, "DESPESA", F::Program, R::Shared, {{"CODDES", nullptr}}},
      {50, nullptr, F::Program, R::Exclusive, {{"upper(DIRETOR)", nullptr}}},
      {51, "UFIRM", F::Program, R::Shared, {{"ANOMES", nullptr}}},
      {52, "AUXBENS", F::Program, R::Shared, {{"DESCRICAO", nullptr}}},
      {53, "AUXPAG", F::Program, R::Shared, {{"NOME", nullptr}}},
      {54, "LisErro", F::Program, R::Shared, {{"CODERR", nullptr}}},
      {55, "BANCOS", F::Program, R::Shared, {{"NUMBAN", nullptr}, {"upper(NOMEBAN)", "BANCOSB"}, {"CNPJBAN", "BANCOSC"}}},
      {56, "CORES", F::Program, R::Shared, {{"NRO_TERM", nullptr}}},
      {57, "ListaIMP", F::Program, R::Shared, {{"NRO_TERM", nullptr}}},
      {58, "OCUPACAO", F::Program, R::Shared, {{"CDPRO", nullptr}, {"upper(OCUPACAO)", "OCUPACAB"}}},
      {59, "CODNATUR", F::Program, R::Shared, {{"CODAT", nullptr}, {"UPPER(DESCRAT)", "CODNATB"}}},
      {60, "TABPAIS", F::Program, R::Shared, {{"CODPAIS", nullptr}}},
      {61, "TABEMBA", F::Program, R::Shared, {{"CD_EX", nullptr}}},
      {62, "CONTAS", F::Program, R::Shared, {{"CDCONTA", nullptr}}},
      {63, "FOLHAPG", F::Program, R::Caller, {{"CPF", nullptr}}},
      {64, "TABMUNI", F::Program, R::Shared, {}},
      {65, "TABLOGR", F::Program, R::Shared, {{"upper(nomelogra)", nullptr}}},
      {66, "STATUS", F::Program, R::Caller, {{"cod", nullptr}}},
      {67, "BOLETO", F::Program, R::Caller, {{"NOSSONRO", nullptr}}},
      {68, nullptr, F::Program, R::Exclusive, {}},
      {69, "CODABENS", F::Program, R::Shared, {{"CODBEM", nullptr}}},
      {70, "LISNOME", F::Program, R::Exclusive, {{"NOMECONTR", nullptr}, {"CPF", nullptr}}},
      {72, "AGENDA", F::Program, R::Shared,
       {{"NOMEAG", nullptr}, {"HORAG+DTOC(DATAG)", "AGENDAB"}, {"ANOTAG", "AGENDAC"}}},
      {73, "USOLOG", F::Program, R::Shared, {{"NOMEAG", nullptr}, {"CPF", nullptr}}},
      {74, "AUXFON", F::Program, R::Caller, {{"NOME", nullptr}}},
      {75, nullptr, F::Program, R::Shared, {{"NOME", nullptr}}},
      {76, "PRINTS", F::Program, R::Shared, {}},
      {77, "AuxBanco", F::Program, R::Caller, {{"CNPJ", nullptr}, {"NOME", nullptr}}},
      {78, "DECBENS", F::Program, R::Exclusive, {{"CPF", nullptr}}},
      {79, "NOVO", F::Program, R::Exclusive, {{"orig", nullptr}}},
      {80, "ULTANOS", F::Program, R::Exclusive, {{"CPF+ANOBASE", nullptr}}},
      {94, "TAB_MUNI", F::Program, R::Shared, {}},
  };
  return r;
}

std::string two(int n) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", n);
  return b;
}

// Splits a path into folder (with "/", or "") and file name.
void splitPath(const std::string& path, std::string* folder, std::string* name) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) {
    folder->clear();
    *name = path;
  } else {
    *folder = path.substr(0, slash + 1);
    *name = path.substr(slash + 1);
  }
}

// The default index file names: the table's own name, then the name + "B", + "C".
void fillIndexes(CatalogueEntry& e, const std::vector<Key>& keys) {
  static const char* suffix[] = {"", "B", "C"};
  for (size_t i = 0; i < keys.size(); ++i) {
    std::string file = keys[i].file ? std::string(keys[i].file)
                                     : (i == 0 ? e.name : upperAscii(e.name) + suffix[i]);
    e.indexes.push_back({keys[i].key, e.folder + file});
  }
}

}  // namespace

const std::vector<int>& catalogueNumbers() {
  static const std::vector<int> v = [] {
    std::vector<int> n;
    for (const auto& r : rows()) n.push_back(r.number);
    return n;
  }();
  return v;
}

std::optional<CatalogueEntry> catalogueEntry(int number, const StoreContext& ctx) {
  const Row* row = nullptr;
  for (const auto& r : rows())
    if (r.number == number) row = &r;
  if (!row) return std::nullopt;

  CatalogueEntry e;
  e.number = number;
  e.folderKind = row->folder;
  e.rule = row->rule;
  e.folder = row->folder == FolderKind::Data ? ctx.LOCARQ : ctx.ARQDEF;
  if (row->name) {
    e.name = row->name;
  } else if (number <= 21) {
    e.name = "IMP" + two(number) + ctx.CANOATUAL;
  } else if (number == 41) {
    std::string folder, name;
    splitPath(ctx.NOMARQ, &folder, &name);
    if (name.size() > 4 && upperAscii(name.substr(name.size() - 4)) == ".DBF") name.resize(name.size() - 4);
    if (name.empty()) return std::nullopt;
    e.folder = folder.empty() ? ctx.LOCARQ : folder;
    e.name = name;
  } else if (number == 50) {
    e.name = "DIRET" + ctx.NUSU;
  } else if (number == 68) {
    e.name = "DETALH" + ctx.NUSU;
  } else if (number == 75) {
    e.name = ctx.OPCIR_1 == 44 ? "ECACIDAD" : "IDOCIDAD";
  }
  fillIndexes(e, row->keys);
  return e;
}

const Layout* creationLayout(int number) {
  static const int made[] = {42, 43, 44, 50, 52, 53, 54, 56, 57, 63, 67, 68, 70, 72, 73, 74, 77, 78, 80};
  bool creatable = number >= 1 && number <= 41;
  for (int n : made) creatable = creatable || n == number;
  if (!creatable) return nullptr;
  const Layout* l = layoutFor(number);
  return l && !l->fields.empty() ? l : nullptr;
}

std::optional<CatalogueEntry> workCopyEntry(int table, const StoreContext& ctx) {
  if (table < 1 || table > 21) return std::nullopt;
  const char* key = "cpf";
  switch (table) {
    case 4: key = "str(I7_0)"; break;
    case 5: key = "str(I8_0)"; break;
    case 7: key = "STRZERO(BEM_NRO,2)+STRZERO(RVAR_NRO,2)+DAY_TRADE"; break;
    case 8: key = "BEM_NRO"; break;
    case 10: key = "coddesp"; break;
    case 11: key = "codERR"; break;
    case 15:
    case 16: key = "cpf+ATV_BRASIL"; break;
    case 17: key = "I8R_0"; break;
    case 18: key = "I9R_0"; break;
    default: break;
  }
  CatalogueEntry e;
  e.number = table + 20;
  e.folderKind = FolderKind::Work;
  e.rule = OpenRule::Exclusive;
  e.folder = ctx.LOCTRAB;
  e.name = "TMP_" + two(table) + ctx.NUSU;
  e.indexes.push_back({key, e.folder + e.name});
  return e;
}

}  // namespace tx
