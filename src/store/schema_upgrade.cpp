// Schema upgrade of the return tables: the signature check, the rebuild in the current layout, the asset codes.
#include <fmt/format.h>

#include <cctype>
#include <map>

#include "dbf_file.h"
#include "folder_files.h"
#include "os_file.h"
#include "table_replace.h"
#include "tx/store/catalogue.h"
#include "tx/store/code_lists.h"
#include "tx/store/layouts.h"
#include "tx/store/maintenance.h"
#include "tx/store/operator.h"
#include "tx/store/text.h"

namespace tx {

int NARQCORR = 0;

// Test hook: called at named points of a table's rebuild ("copied", "marked", "renamed"); tests
// use it to stop an upgrading process at a chosen moment.
void (*g_upgradeHook)(const char* point) = nullptr;

namespace {

struct Signature {
  int number;
  const char* field;
  FieldType type;
};

// The newest field of each layout that changed between releases.
const Signature kSignatures[] = {
    {2, "I1_43", FieldType::Numeric},      {3, "CPFRESPON", FieldType::Character},
    {4, "FLAG2", FieldType::Logical},      {6, "I6_9", FieldType::Character},
    {16, "CPFPJ_CONT", FieldType::Character}, {17, "I8R_6", FieldType::Logical},
    {20, "CODB", FieldType::Character},
};

const char* const kUpgraded[] = {"02", "03", "04", "06", "16", "17", "20"};

std::string label(const std::string& path) { return upperAscii(os::baseOf(path)); }

bool failed(const std::string& file, const std::string& why = "") {
  std::vector<std::string> lines{"Não foi possível atualizar " + file};
  lines.push_back(why.empty() ? "Programa aberto em outro terminal?" : why);
  op().notice("", lines, Box::Error);
  return false;
}

bool samePath(const std::string& a, const std::string& b) {
  uint64_t da = 0, ia = 0, db = 0, ib = 0;
  if (os::identityOf(a, &da, &ia) || os::identityOf(b, &db, &ib)) return a == b;
  return da == db && ia == ib;
}

// ---- asset codes -----------------------------------------------------------------------------

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  return s;
}

// The number a value holds, as a key ("12"); empty when it holds none.
std::string numberKey(const Value& v) {
  if (auto* d = std::get_if<Decimal>(&v)) return d->toString();
  if (auto* s = std::get_if<std::string>(&v)) {
    std::string t = trimmed(*s);
    if (auto d = Decimal::parse(t)) return d->toString();
  }
  return {};
}

struct NewCode {
  std::string group, code;
};
using CodeMap = std::map<std::string, NewCode>;

CodeMap readCodes(Table& novo) {
  CodeMap m;
  novo.setOrder(0);
  for (novo.goTop(); !novo.eof(); novo.skip()) {
    std::string k = numberKey(novo.get("ORIG"));
    if (!k.empty() && !m.count(k)) m[k] = {novo.str("GRU"), novo.str("COD")};
  }
  return m;
}

// Fills GRPO and CODB of the assets of `imp04` (held exclusively) whose group is blank and
// whose old code I7_5 NOVO knows. Returns the count, or -1 on a write failure (told).
int fillCodes(Table& imp04, const CodeMap& codes) {
  const Layout& l = imp04.layout();
  if (l.find("GRPO") < 0 || l.find("CODB") < 0 || l.find("I7_5") < 0 || codes.empty()) return 0;
  int count = 0;
  imp04.setOrder(0);
  for (imp04.goTop(); !imp04.eof(); imp04.skip()) {
    if (!trimmed(imp04.str("GRPO")).empty()) continue;
    auto it = codes.find(numberKey(imp04.get("I7_5")));
    if (it == codes.end()) continue;
    Status s = imp04.put("GRPO", it->second.group);
    if (s) s = imp04.put("CODB", it->second.code);
    Status u = imp04.unlock();
    if (!s || !u) {
      op().notice("", {"Não foi possível gravar " + label(imp04.path()), (!s ? s : u).message}, Box::Error);
      return -1;
    }
    ++count;
  }
  return count;
}

// NOVO from the program folder, read only, with the open routine's messages on failure.
std::unique_ptr<Table> openCodes() {
  const StoreContext& ctx = storeContext();
  std::string path = findFile(ctx.ARQDEF, "NOVO.DBF");
  if (path.empty()) {
    op().notice("", {"Arquivo " + ctx.ARQDEF + "NOVO.DBF não existe!"}, Box::Info);
    return nullptr;
  }
  Status st;
  auto t = Table::open(path, OpenMode::Shared, &st);
  if (!t) {
    std::vector<std::string> lines{"NOVO.DBF não está disponível "};
    if (!st.message.empty()) lines.push_back(st.message);
    op().notice("", lines, Box::Error);
  }
  return t;
}

// ---- the rebuild --------------------------------------------------------------------------------

// Copies every record of `from` (deleted ones stay deleted) into `to`, field by field by name,
// each value converted to its new field.
Status copyRecords(Table& from, Table& to) {
  const Layout& src = from.layout();
  const Layout& dst = to.layout();
  std::vector<std::pair<int, int>> pairs;
  for (size_t j = 0; j < dst.fields.size(); ++j)
    if (int i = src.find(dst.fields[j].name); i >= 0) pairs.emplace_back(i, int(j));
  from.setOrder(0);
  from.setShowDeleted(true);
  for (from.goTop(); !from.eof(); from.skip()) {
    Status s = to.tryAppend();
    for (size_t k = 0; s && k < pairs.size(); ++k) {
      const FieldDef& nf = dst.fields[pairs[k].second];
      Value v = convertValue(src.fields[pairs[k].first], from.get(pairs[k].first), nf);
      if (!fitsField(nf, v)) v = blankValue(nf);
      s = to.put(pairs[k].second, v);
    }
    if (s && from.deleted()) s = to.deleteRecord();
    Status u = to.unlock();
    if (!s) return s;
    if (!u) return u;
  }
  return Status::ok();
}

// Rebuilds table `n` at `path`, held exclusively by `old`, in the current layout.
bool rebuild(int n, const std::string& path, std::unique_ptr<Table> old) {
  const StoreContext& ctx = storeContext();
  const std::string file = label(path);
  const Layout* layout = layoutFor(n);
  if (!layout) return failed(file, "Estrutura do arquivo não encontrada");

  // The scratch table is this terminal's own and lives beside the table, so the final rename
  // stays inside one folder.
  const std::string scratch = os::dirOf(path) + "/ACERTO" + ctx.NUSU + ".DBF";
  files::removeFile(os::resolveCase(scratch));  // left by an upgrade that did not finish
  Status st = Table::create(scratch, *layout);
  if (!st) return failed(file, st.message);
  auto discard = [&](const std::string& why) {
    files::removeFile(scratch);
    return failed(file, why);
  };
  {
    auto out = Table::open(scratch, OpenMode::Exclusive, &st);
    if (!out) return discard(st.message);
    if (!(st = copyRecords(*old, *out))) {
      out.reset();
      return discard(st.message);
    }
    if (n == 4)
      if (auto novo = openCodes()) fillCodes(*out, readCodes(*novo));
  }
  os::File fresh;
  if (auto e = os::File::open(scratch, &fresh)) return discard("Não foi possível gravar " + label(scratch) + ": " + e.text());
  if (g_upgradeHook) g_upgradeHook("copied");

  // Index files of the old layout go while the table is still held; the next open builds them.
  for (const auto& idx : files::indexFilesOf(path)) files::removeFile(idx);
  // The new file is held exclusively (as the old one is) from before it gets the name until
  // the old one is let go: no terminal opens the table in between.
  if (!(st = replaceTableFile(fresh, scratch, path, ReplaceLocks{}, {}, g_upgradeHook))) return failed(file, st.message);
  old.reset();
  fresh.close();

  ++NARQCORR;
  op().notice("", {file + " Atualizado"}, Box::Info);
  op().messageLine("");
  return true;
}

// Tells the operator what the update of the program folder's code lists did; replaced tables
// count as upgraded.
void tellCodeListUpdate(const CodeListUpdate& u) {
  for (const auto& name : u.replaced) {
    ++NARQCORR;
    op().notice("", {name + ".DBF Atualizado"}, Box::Info);
  }
  for (const auto& name : u.kept)
    op().notice("Tabela de códigos", {"A tabela " + name + " foi alterada neste escritório e foi mantida.",
                                      "Confira os códigos com a lista desta versão."},
                Box::Info);
  for (const auto& f : u.failed) {
    const auto colon = f.find(": ");
    failed(f.substr(0, colon) + ".DBF", colon == std::string::npos ? "" : f.substr(colon + 2));
  }
  op().messageLine("");
}

}  // namespace

bool signatureMissing(int n, const Layout& layout) {
  for (const auto& s : kSignatures) {
    if (s.number != n) continue;
    int i = layout.find(s.field);
    return i < 0 || layout.fields[i].type != s.type;
  }
  return false;
}

bool VER_ATUAZ(int n) {
  auto e = catalogueEntry(n);
  if (!e || n < 1 || n > 21) return false;
  std::string path = findFile(e->folder, e->name + ".DBF");
  if (path.empty()) {
    CRIA(n, e->path());  // a new table has the current layout
    return false;
  }
  Status st;
  auto t = Table::open(path, OpenMode::Shared, &st);
  if (!t) return false;
  bool old = signatureMissing(n, t->layout());
  t.reset();
  if (old)
    op().notice("ATUALIZAÇÃO NECESSÁRIA",
                {"ATENÇÃ0!!! Antes de usar o programa em qualquer", "função é preciso atualizar a base de dados.",
                 "Vá no item Declaração/Atualiza base de dados."},
                Box::Info);
  return old;
}

bool VER_ATUAZ_ATE(int last) {
  for (int n = 1; n <= last && n <= 21; ++n)
    if (VER_ATUAZ(n)) return true;
  return false;
}

bool CORRIGE(const std::string& nn) {
  if (nn.size() != 2 || !std::isdigit((unsigned char)nn[0]) || !std::isdigit((unsigned char)nn[1])) return false;
  int n = std::stoi(nn);
  auto e = catalogueEntry(n);
  if (!e || n < 1 || n > 21) return false;
  std::string path = findFile(e->folder, e->name + ".DBF");
  if (path.empty()) return false;  // made in the current layout when it is first opened
  if (Table* mine = workAreas().table(n); mine && samePath(mine->path(), path)) workAreas().close(n);

  Status st;
  auto held = Table::open(path, OpenMode::Exclusive, &st);
  if (!held) {
    if (st.code != Status::Busy) return failed(label(path), st.message);
    // In use elsewhere: only a table that needs the upgrade is worth the message.
    auto look = Table::open(path, OpenMode::Shared, &st);
    if (look && !signatureMissing(n, look->layout())) return false;
    return failed(label(path));
  }
  if (!signatureMissing(n, held->layout())) return false;
  return rebuild(n, path, std::move(held));
}

void CORRECAO(int arg) {
  if (arg != 0) return;
  for (const char* nn : kUpgraded) CORRIGE(nn);
}

void ATUALIZA_BASE(std::vector<std::string>& folders) {
  StoreContext& ctx = storeContext();
  NARQCORR = 0;
  const std::string current = ctx.LOCARQ;
  for (auto it = folders.begin(); it != folders.end();) {
    std::string folder = withSlash(*it);
    if (!folderExists(folder)) {
      it = folders.erase(it);
      continue;
    }
    ctx.LOCARQ = folder;
    CORRECAO(0);
    ++it;
  }
  ctx.LOCARQ = current;
  if (!ctx.ARQDEF.empty()) tellCodeListUpdate(updateCodeLists(ctx.ARQDEF));
  if (NARQCORR == 0) op().notice("Atualizar a base de dados", {"Todos Arquivos já estão atualizados"}, Box::Info);
  // Copies made under an old layout go, unless they still hold an edit to recover.
  deleteWorkCopies(folders);
}

int AJUSTABENS() {
  auto e = catalogueEntry(4);
  if (!ABERTURA(79)) {
    if (!findFile(storeContext().ARQDEF, "NOVO.DBF").empty() && !workAreas().table(79))
      op().notice("", {"NOVO.DBF não está disponível "}, Box::Error);
    workAreas().close(79);
    return -1;
  }
  CodeMap codes = readCodes(*workAreas().table(79));
  if (!ABERTURA(4, true)) {
    workAreas().close(79);
    workAreas().close(4);
    // The open routine words every failure but another terminal's hold.
    std::string path = findFile(e->folder, e->name + ".DBF");
    Status st;
    if (!path.empty() && !Table::open(path, OpenMode::Exclusive, &st) && st.code == Status::Busy) failed(label(path));
    return -1;
  }
  int count = fillCodes(*workAreas().table(4), codes);
  workAreas().close(4);
  workAreas().close(79);
  return count;
}

void FAZ_AJUSBEM(int mode) {
  if (mode != 1) return;
  int count = AJUSTABENS();
  if (count < 0) return;
  if (count == 0)
    op().notice("", {"Todos os bens já estavam com os códigos"}, Box::Info);
  else
    op().notice("", {fmt::format("Colocados {:>4} itens com códigos", count)}, Box::Info);
}

}  // namespace tx
