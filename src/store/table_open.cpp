// Opening a table in a work area: NETUSE, ABREARQ (create when missing, index when missing), CRIA.
#include <cctype>

#include "os_file.h"
#include "tx/store/catalogue.h"
#include "tx/store/layouts.h"
#include "tx/store/maintenance.h"
#include "tx/store/operator.h"
#include "tx/store/text.h"

namespace tx {
namespace {

std::string folderPart(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string namePart(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool hasExtension(const std::string& path) { return namePart(path).find('.') != std::string::npos; }

std::string withoutExtension(const std::string& path) {
  std::string name = namePart(path);
  auto dot = name.rfind('.');
  return dot == std::string::npos ? path : folderPart(path) + name.substr(0, dot);
}

// The name shown in messages: the folder as spelled, the file name in upper case.
std::string shownName(const std::string& path) { return folderPart(path) + upperAscii(namePart(path)); }

// Whether any record of `t` is marked deleted (a pack would change the file).
bool hasDeletedRecords(Table& t) {
  t.setOrder(0);
  t.setShowDeleted(true);
  bool any = false;
  for (t.goTop(); !t.eof() && !any; t.skip()) any = t.deleted();
  t.setShowDeleted(false);
  return any;
}

std::string cut(std::string text, size_t chars) {
  if (text.size() > chars) text.resize(chars);
  return text;
}

// An existing file at `path` (matched without regard to case), or `path` as spelled.
std::string onDisk(const std::string& path) { return os::resolveCase(path); }

// NETUSE with the reason of a failure.
bool netuse(const std::string& fileIn, bool exclusive, Status* why) {
  StoreContext& ctx = storeContext();
  WorkAreas& areas = workAreas();
  std::string file = hasExtension(fileIn) ? fileIn : fileIn + ".DBF";
  std::string alias = ctx.APELIDO.empty() ? upperAscii(withoutExtension(namePart(file))) : upperAscii(ctx.APELIDO);
  ctx.APELIDO.clear();
  std::string path = onDisk(file);

  if (Table* open = areas.current()) {
    if (areas.alias(areas.selected()) == alias && open->path() == path &&
        (!exclusive || open->mode() == OpenMode::Exclusive))
      return true;
  }
  if (!os::exists(path)) {
    op().notice("", {"Arquivo " + file + " não existe!"}, Box::Info);
    *why = Status::fail(Status::NotFound, "Arquivo " + file + " não existe!");
    return false;
  }
  areas.close(areas.selected());
  Status st;
  auto table = Table::open(path, exclusive ? OpenMode::Exclusive : OpenMode::Shared, &st);
  if (!table) {
    *why = st.code == Status::Ok ? Status::fail(Status::IoError, "") : st;
    return false;
  }
  areas.put(areas.selected(), std::move(table), alias);
  return true;
}

// Every field the layout registry gives the table must be in the file with its type: a renamed
// or retyped field would read as blank. A table still waiting for the schema upgrade (its
// signature field missing) is let through for the upgrade to rebuild.
Status matchesRegistry(int area, const Layout& found, const std::string& file) {
  const Layout* want = creationLayout(area);
  if (!want) return Status::ok();
  int number = area > 20 && area <= 41 ? area - 20 : area;
  if (number <= 21 && signatureMissing(number, found)) return Status::ok();
  for (const FieldDef& f : want->fields) {
    int i = found.find(f.name);
    std::string why;
    if (i < 0) why = "falta o campo " + f.name;
    else if (found.fields[i].type != f.type) why = "o campo " + f.name + " mudou de tipo";
    if (!why.empty())
      return Status::fail(Status::Corrupt, "O arquivo " + upperAscii(file) + " está danificado: " + why +
                                               ". Recupere a cópia de segurança ou refaça a tabela.");
  }
  return Status::ok();
}

struct Closer {
  bool active;
  ~Closer() {
    if (active) op().progress("");
  }
};

}  // namespace

std::string findFile(const std::string& folder, const std::string& name) {
  std::string p = os::resolveCase(folder + name);
  return os::exists(p) ? p : std::string();
}

bool folderExists(const std::string& path) {
  return os::isDirectory(path);
}

bool NETUSE(const std::string& file, bool exclusive, int /*attempts*/) {
  Status why;
  return netuse(file, exclusive, &why);
}

bool CRIA(int number, const std::string& fileIn) {
  const Layout* layout = creationLayout(number);
  std::string file = hasExtension(fileIn) ? fileIn : fileIn + ".DBF";
  bool shown = number < 22;
  if (shown) {
    const StoreContext& ctx = storeContext();
    std::string nn = number < 10 ? "0" + std::to_string(number) : std::to_string(number);
    op().progress(number == 10 || number == 21 ? "Criando IMP" + nn + ".DBF"
                                               : "Criando IMP" + nn + ctx.CANOATUAL + ".DBF");
  }
  Closer closer{shown};
  if (!layout) return false;

  Status st = Table::create(file, *layout);
  if (!st) {
    op().notice("", {"Não foi possível criar o arquivo " + shownName(file), st.message}, Box::Error);
    return false;
  }
  if (number != 43) return true;

  // DEFINE holds one record for the whole office, written with the table.
  auto table = Table::open(file, OpenMode::Exclusive, &st);
  if (!table) {
    op().notice("", {shownName(withoutExtension(file)) + ".DBF não está disponível ", st.message}, Box::Error);
    return false;
  }
  table->goTop();
  if (!table->eof()) return true;
  Record rec = defineDefaults();
  if (!(st = table->tryAppend()) || !(st = table->putRecord(rec)) || !(st = table->unlock())) {
    op().notice("", {"Não foi possível gravar o arquivo " + shownName(file), st.message}, Box::Error);
    return false;
  }
  return true;
}

bool ABREARQ(int area, bool exclusive, const std::string& fileIn, const std::string& key1, const std::string& key2,
             const std::string& file2, const std::string& key3, const std::string& file3) {
  StoreContext& ctx = storeContext();
  WorkAreas& areas = workAreas();
  areas.close(area);
  areas.select(area);

  const std::string base = hasExtension(fileIn) ? withoutExtension(fileIn) : fileIn;
  const std::string file = hasExtension(fileIn) ? fileIn : fileIn + ".DBF";
  const std::string folder = folderPart(base);
  const std::string upperBase = folder + upperAscii(namePart(base));
  // A bare index name lives beside the table.
  auto beside = [&](const std::string& name) { return name.find('/') == std::string::npos ? folder + name : name; };
  struct Idx {
    std::string key, path;
  };
  std::vector<Idx> idx;
  if (!key1.empty()) {
    idx.push_back({key1, base + ".cdx"});
    if (!key2.empty()) idx.push_back({key2, (file2.empty() ? upperBase + "B" : beside(file2)) + ".cdx"});
    if (!key3.empty()) idx.push_back({key3, (file3.empty() ? upperBase + "C" : beside(file3)) + ".cdx"});
  }

  bool progress = ctx.MOS_MENS;
  if (progress) op().progress("Verificando o Arquivo " + shownName(base));
  bool indexShown = false;
  struct Done {
    bool* a;
    bool* b;
    ~Done() {
      if (*a || *b) op().progress("");
    }
  } done{&progress, &indexShown};

  if (!os::exists(onDisk(file))) {
    if (!creationLayout(area)) {
      // Nothing to create it from: the table is missing, and the open fails.
      op().notice("", {"Arquivo " + file + " não existe!"}, Box::Info);
      return false;
    }
    if (!CRIA(area, file)) return false;
  }

  Status why;
  auto fail = [&]() {
    if (why.code != Status::Busy) {
      std::vector<std::string> lines{upperAscii(namePart(base)) + ".DBF não está disponível "};
      if (why.code != Status::NotFound && !why.message.empty()) lines.push_back(why.message);
      op().notice("", lines, Box::Error);
    }
    areas.close(area);
    return false;
  };
  if (!netuse(file, exclusive, &why)) return fail();
  Table* t = areas.current();
  if (!(why = matchesRegistry(area, t->layout(), namePart(file)))) return fail();
  if (idx.empty()) return true;

  std::string alias = areas.alias(area);
  std::string first = onDisk(idx[0].path);
  if (!os::exists(first)) {
    // Records marked deleted go before the first index is built again.
    std::string path = t->path();
    areas.close(area);
    auto ex = Table::open(path, OpenMode::Exclusive, &why);
    if (!ex) return fail();
    if (hasDeletedRecords(*ex))
      if (!(why = ex->pack())) return fail();
    op().progress(cut("Criando o indice " + base + ".cdx", 79));
    indexShown = true;
    ex.reset();
    auto again = Table::open(path, exclusive ? OpenMode::Exclusive : OpenMode::Shared, &why);
    if (!again) return fail();
    areas.put(area, std::move(again), alias);
    t = areas.current();
  }
  for (size_t i = 0; i < idx.size(); ++i) {
    std::string path = onDisk(idx[i].path);
    if (i > 0 && !os::exists(path)) {
      op().progress("Criando o indice " + withoutExtension(idx[i].path) + ".cdx");
      indexShown = true;
    }
    if (!(why = t->attachIndex(path, idx[i].key))) return fail();
  }
  t->setOrder(1);
  t->goTop();
  return true;
}

}  // namespace tx
