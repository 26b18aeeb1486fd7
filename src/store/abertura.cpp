// ABERTURA: catalogue tables by number, the start-up check, and the closing routines.
#include <cstdio>

#include "folder_files.h"
#include "os_file.h"
#include "tx/store/catalogue.h"
#include "tx/store/operator.h"
#include "tx/store/text.h"

namespace tx {
namespace {

bool openEntry(const CatalogueEntry& e, bool exclusive) {
  bool ex = e.rule == OpenRule::Caller ? exclusive : e.rule == OpenRule::Exclusive;
  std::string k[3], f[3];
  for (size_t i = 0; i < e.indexes.size() && i < 3; ++i) {
    k[i] = e.indexes[i].key;
    f[i] = e.indexes[i].path;
  }
  return ABREARQ(e.number, ex, e.path(), k[0], k[1], f[1], k[2], f[2]);
}

// Opens DIRETtt exclusively (once) and gives it the program folder, selected, when empty.
bool openFolderList() {
  Table* t = workAreas().table(50);
  if (!t || t->mode() != OpenMode::Exclusive) {
    if (!ABERTURA(50)) return false;
    t = workAreas().table(50);
  }
  selectArea(50);
  t->goTop();
  if (!t->eof()) return true;
  if (!ADD_REC(5)) return false;
  Status s = t->put("SELEC", std::string("S"));
  if (s) s = t->put("DIRETOR", withoutSlash(storeContext().ARQDEF));
  Status u = t->unlock();
  if (!s || !u) {
    op().notice("", {"DIRET" + storeContext().NUSU + ".DBF não está disponível ", (!s ? s : u).message}, Box::Error);
    return false;
  }
  t->goTop();
  return true;
}

}  // namespace

bool ABERTURA(int number, bool exclusive) {
  if (number == 0) return startupCheck() == StartupCheck::Ok;
  auto e = catalogueEntry(number);
  if (!e) return false;
  if (number == 45) {
    // The help is there only with both its table and its memo file.
    if (findFile(e->folder, e->name + ".DBF").empty() || findFile(e->folder, e->name + ".DBT").empty()) {
      workAreas().close(45);
      return false;
    }
  }
  return openEntry(*e, exclusive);
}

StartupCheck startupCheck() {
  WorkAreas& areas = workAreas();
  areas.closeAll();
  if (!ABERTURA(50)) return StartupCheck::TerminalInUse;

  // Folders deleted on disk leave the list.
  Table* t = selectArea(50);
  t->setOrder(0);
  for (t->goTop(); !t->eof(); t->skip()) {
    std::string folder = trimRight(t->str("DIRETOR"));
    if (folderExists(folder)) continue;
    if (!REC_LOCK(5)) continue;
    Status s = t->deleteRecord();
    Status u = t->unlock();
    if (!s || !u) op().notice("", {(!s ? s : u).message}, Box::Error);
  }

  const StoreContext& ctx = storeContext();
  std::vector<int> shared = {46, 47, 48, 49, 51, 52, 53, 54, 58};
  if (!findFile(ctx.ARQDEF, "HELPTXT.DBF").empty() && !findFile(ctx.ARQDEF, "HELPTXT.DBT").empty())
    shared.insert(shared.begin(), 45);
  for (int n : shared)
    if (!ABERTURA(n)) {
      areas.closeAll();
      return StartupCheck::TableFailed;
    }
  ABERTURA(66);  // STATUS may be missing; the rest of the program copes.

  return SAI_ABRE(0) ? StartupCheck::Ok : StartupCheck::TerminalInUse;
}

bool SAI_ABRE(int number) {
  if (storeContext().MOS_MENS) op().progress("");
  if (number == 0) workAreas().closeAll();
  if (number == 0 || number == 50) return openFolderList();
  return true;
}

void FECHA_PROV() {
  for (int a = 21; a <= 41; ++a) workAreas().close(a);
}

void FECHA_TODO() {
  for (int a = 1; a <= 41; ++a)
    if (a != 9) workAreas().close(a);
}

bool VEJA_ARQ(int count, const std::string& folder, const std::string& prefix, const std::string& suffix,
              int digits) {
  const std::string dir = withSlash(folder);
  for (int i = 1; i <= count; ++i) {
    char num[16];
    std::snprintf(num, sizeof num, "%0*d", digits, i);
    std::string name = prefix + num + suffix + ".DBF";
    if (findFile(dir, name).empty()) {
      op().notice("", {"Não encontrado o Arquivo " + dir + name, "Entre na pasta indicada para criá-lo"}, Box::Info);
      return true;
    }
  }
  return false;
}

}  // namespace tx
