// The full reindex and the reorganisation of one folder: index files dropped and rebuilt, tables packed.
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>

#include "folder_files.h"
#include "os_file.h"
#include "tx/store/catalogue.h"
#include "tx/store/maintenance.h"
#include "tx/store/operator.h"
#include "tx/store/text.h"

namespace tx {
namespace {

// The program-folder tables a reorganisation of the program folder packs, in this order.
const char* const kProgramTables[] = {
    "AGENDA",   "AGENDAB",  "AUXBENS",  "AUXPAG",   "AUXBANCO", "AUXBANCOB", "AUXFON",   "BANCOS",
    "BOLETOCONFIG", "CODBENS", "CODABENS", "CODEPEN", "CODDIVI", "CODNATUR", "CODNATB", "CORES",
    "CONFIMP",  "CONTAS",   "DEFINE",   "DESPESA",  "DETALH",   "ECACIDAD",  "IDOCIDAD", "FOLHAPG",
    "HELPTXT",  "HELPATXT", "LISERRO",  "LISNOME",  "OCUPACAO", "OCUPACAB",  "PRINTS",   "STATUS",
    "TABPAIS",  "TABEMBA",  "TABMUNI",  "TABLOGR",  "UFIRM"};

std::string two(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", n);
  return b;
}

std::string cut(std::string text, size_t chars) {
  if (text.size() > chars) text.resize(chars);
  return text;
}

void unavailable(const std::string& stem, const Status& why) {
  std::vector<std::string> lines{stem + ".DBF não está disponível "};
  if (why.code != Status::Busy && !why.message.empty()) lines.push_back(why.message);
  op().notice("", lines, Box::Error);
}

// Tables held exclusively by this reorganisation, by upper-case name.
using Holds = std::map<std::string, std::unique_ptr<Table>>;

// Deletes the index files of `folder` whose tables are all held (taking any other table that
// claims one, when it is free); an index file of a table someone else has open stays, and so
// does every index file no table of the folder could be taken for.
void dropIndexes(const std::string& folder, Holds& holds) {
  std::vector<std::string> indexes = files::listFiles(folder, ".cdx");
  if (indexes.empty()) return;
  std::map<std::string, std::vector<std::string>> names;  // table -> its index names
  std::map<std::string, std::string> tablePath;
  for (const auto& t : files::listFiles(folder, ".dbf")) {
    std::string stem = files::stemOf(t);
    names[stem] = files::indexNamesOf(stem);
    tablePath[stem] = t;
  }
  std::set<std::string> busy;
  for (const auto& idx : indexes) {
    std::string stem = files::stemOf(idx);
    bool free = true;
    for (const auto& [table, list] : names) {
      if (std::find(list.begin(), list.end(), stem) == list.end()) continue;
      if (!holds.count(table) && !busy.count(table)) {
        Status st;
        if (auto t = Table::open(tablePath[table], OpenMode::Exclusive, &st))
          holds[table] = std::move(t);
        else
          busy.insert(table);
      }
      if (busy.count(table)) free = false;
    }
    if (free) files::removeFile(idx);
  }
}

// Packs the held return table `n` of `folder` (creating it when missing) and builds its
// catalogue indexes.
bool rebuildReturnTable(int n, const std::string& folder, Holds& holds) {
  StoreContext local = storeContext();
  local.LOCARQ = folder;
  auto e = catalogueEntry(n, local);
  if (!e) return true;
  std::string stem = upperAscii(e->name);
  Status st;
  if (!holds.count(stem)) {
    std::string path = findFile(folder, e->name + ".DBF");
    if (path.empty()) {
      if (!CRIA(n, e->path())) return false;
      path = findFile(folder, e->name + ".DBF");
    }
    auto t = Table::open(path, OpenMode::Exclusive, &st);
    if (!t) {
      unavailable(stem, st);
      return false;
    }
    holds[stem] = std::move(t);
  }
  Table& t = *holds[stem];
  if (!(st = t.pack())) {
    unavailable(stem, st);
    return false;
  }
  for (const auto& i : e->indexes) {
    std::string path = os::resolveCase(i.path + ".cdx");
    if (!os::exists(path)) op().progress(cut("Criando o indice " + i.path + ".cdx", 79));
    if (!(st = t.attachIndex(path, i.key))) {
      op().progress("");
      unavailable(stem, st);
      return false;
    }
  }
  op().progress("");
  return true;
}

}  // namespace

bool REORG(const std::string& folderIn, int mode) {
  StoreContext& ctx = storeContext();
  const std::string folder = withSlash(folderIn);
  if (folder.empty() || !folderExists(folder)) return false;

  // This terminal's own handles on the folder's return tables would stand in the way; they are
  // opened again (in their mode) when the work is over.
  struct Reopen {
    int mode;
    std::vector<std::pair<int, bool>> areas;
    ~Reopen() {
      if (mode == 1) return;
      for (auto [area, exclusive] : areas) ABERTURA(area, exclusive);
    }
  } reopen{mode, {}};
  for (int a : workAreas().openAreas()) {
    if (a > 21 && a != 41) continue;
    Table* t = workAreas().table(a);
    if (!t || !files::sameFolder(os::dirOf(t->path()), folder)) continue;
    // Only a table the catalogue opens there again is put back.
    auto e = catalogueEntry(a);
    if (e && files::sameFolder(e->folder, folder)) reopen.areas.emplace_back(a, t->mode() == OpenMode::Exclusive);
    workAreas().close(a);
  }

  if (!files::listFiles(folder, ".cdx").empty()) {
    Holds holds;
    // Every return table of the folder is taken before any index file goes: all or nothing.
    for (int n = 1; n <= 21; ++n) {
      std::string stem = "IMP" + two(n) + ctx.CANOATUAL;
      std::string path = findFile(folder, stem + ".DBF");
      if (path.empty()) continue;
      Status st;
      auto t = Table::open(path, OpenMode::Exclusive, &st);
      if (!t) {
        unavailable(stem, st);
        return false;
      }
      holds[stem] = std::move(t);
    }
    dropIndexes(folder, holds);
    // Tables other than the return tables are free again; their indexes come back on their
    // next open.
    for (auto it = holds.begin(); it != holds.end();) {
      bool returnTable = it->first.size() == 7 && it->first.compare(0, 3, "IMP") == 0 &&
                         it->first.compare(5, 2, ctx.CANOATUAL) == 0;
      it = returnTable ? std::next(it) : holds.erase(it);
    }
    for (int n = 1; n <= 21; ++n)
      if (!rebuildReturnTable(n, folder, holds)) return false;
  }
  if (mode == 3) return true;

  if ((mode == 1 || mode == 4) && files::sameFolder(folder, ctx.ARQDEF)) {
    for (const char* name : kProgramTables) {
      std::string stem = name;
      std::string path = findFile(folder, stem + ".DBF");
      if (path.empty()) continue;
      Status st;
      auto t = Table::open(path, OpenMode::Exclusive, &st);
      if (!t) {
        unavailable(upperAscii(stem), st);
        break;
      }
      if (!(st = t->pack())) {
        unavailable(upperAscii(stem), st);
        break;
      }
    }
  }
  if (mode == 4) {
    // The folder list, when open, stands on the folder just done.
    if (Table* list = workAreas().table(50)) {
      std::string key = folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder;
      list->setOrder(1);
      list->seek(upperAscii(key));
    }
  }
  if (mode == 1) {
    workAreas().closeAll();
    startupCheck();
    ctx.LOCARQ = folder;
  }
  return true;
}

void REINDEXA(const std::vector<std::string>& folders) {
  std::string answer = op().notice("", {"Esta opção refará todos arquivos índices (CDX).   ",
                                        "Todos registros marcados para exclusão serão      ",
                                        "definitivamente excluidos.                        ",
                                        "Operação recomendada a ser feita após uma queda   ",
                                        "da energia,quando arquivos forem copiados de um   ",
                                        "equipamento para outro ou após uma nova instalação.",
                                        "Se equipamento está na rede fique só em um terminal"},
                                   Box::YesNo);
  if (answer != "S") return;

  StoreContext& ctx = storeContext();
  const bool shown = ctx.MOS_MENS;
  const std::string current = ctx.LOCARQ;
  ctx.MOS_MENS = true;
  workAreas().closeAll();
  deleteWorkCopies(folders);
  {
    Holds holds;
    dropIndexes(ctx.ARQDEF, holds);
  }
  for (const auto& f : folders)
    if (folderExists(withSlash(f))) REORG(f, 4);
  ctx.LOCARQ = current;
  op().progress("");
  startupCheck();
  ABERTURA(9);
  ctx.MOS_MENS = shown;
}

}  // namespace tx
