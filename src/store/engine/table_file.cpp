// The Table's entry points: creating and opening a table file by path, the typed field helpers,
// and the path helpers the table files share.
#include <cctype>
#include <cerrno>

#include "dbf_table.h"
#include "memo_file.h"

namespace tx {

// Test hook: called at named points of pack ("written", "marked", "renamed"); tests use it to
// stop a packing process at a chosen moment.
void (*g_packHook)(const char* point) = nullptr;
// Test hook: called when a record change has begun ("changing": the change counter is odd and
// nothing of the record is written yet); tests stop or kill a writer there.
void (*g_writeHook)(const char* point) = nullptr;

// "dir/imp0922" -> "dir/imp0922.DBF"; names with an extension are kept.
std::string withExtension(const std::string& path, const char* ext) {
  std::string base = os::baseOf(path);
  if (base.find('.') != std::string::npos) return path;
  return path + ext;
}

std::string memoPathFor(const std::string& dbfPath) {
  std::string base = os::baseOf(dbfPath);
  auto dot = base.rfind('.');
  std::string stem = dbfPath.substr(0, dbfPath.size() - (dot == std::string::npos ? 0 : base.size() - dot));
  bool upper = dot != std::string::npos && std::isupper((unsigned char)base[dot + 1]);
  return os::resolveCase(stem + (upper ? ".DBT" : ".dbt"));
}

std::string tableName(const std::string& path) {
  std::string base = os::baseOf(path);
  auto dot = base.rfind('.');
  return upperAscii(dot == std::string::npos ? base : base.substr(0, dot));
}

bool hasMemo(const Layout& l) {
  for (auto& f : l.fields)
    if (f.type == FieldType::Memo) return true;
  return false;
}

Status Table::create(const std::string& pathIn, const Layout& layout) {
  std::string path = withExtension(pathIn, ".DBF");
  std::string err = dbf::checkLayout(layout);
  if (!err.empty()) return Status::fail(Status::Invalid, err);
  if (os::resolveCase(path) != path || os::exists(path))
    return Status::fail(Status::Invalid, "O arquivo " + os::baseOf(path) + " já existe");
  std::string tmp = os::tempNameFor(path);
  if (hasMemo(layout)) {
    std::string mp = memoPathFor(path);
    std::string mt = os::tempNameFor(mp);
    os::removeFile(mt);
    os::File mf;
    std::string empty = memo::emptyFile();
    if (auto e = os::File::create(mt, &mf); e || (e = mf.writeAt(0, empty.data(), empty.size())) || (e = os::syncCreated(mf)) ||
                                            (e = os::renameFile(mt, mp))) {
      os::removeFile(mt);
      return Status::fail(Status::IoError, "Não foi possível criar " + os::baseOf(mp) + ": " + e.text());
    }
  }
  std::string bytes = dbf::makeHeader(layout, 0, dbf::newGeneration());
  bytes += '\x1A';
  os::removeFile(tmp);
  os::File f;
  if (auto e = os::File::create(tmp, &f); e || (e = f.writeAt(0, bytes.data(), bytes.size())) || (e = os::syncCreated(f))) {
    os::removeFile(tmp);
    return Status::fail(Status::IoError, "Não foi possível criar " + os::baseOf(path) + ": " + e.text());
  }
  if (auto e = os::renameNoReplace(tmp, path)) {
    os::removeFile(tmp);
    if (e.code == EEXIST) return Status::fail(Status::Invalid, "O arquivo " + os::baseOf(path) + " já existe");
    return Status::fail(Status::IoError, "Não foi possível criar " + os::baseOf(path) + ": " + e.text());
  }
  os::syncCreationDir(os::dirOf(path));
  return Status::ok();
}

std::unique_ptr<Table> Table::open(const std::string& pathIn, OpenMode mode, Status* status) {
  std::string path = os::resolveCase(withExtension(pathIn, ".DBF"));
  auto t = std::make_unique<DbfTable>(path, mode);
  Status s = t->openFile();
  if (status) *status = s;
  if (s.code != Status::Ok) return nullptr;
  t->goTop();
  return t;
}

Value Table::get(std::string_view field) const {
  int i = layout().find(field);
  if (i < 0) return std::string();
  return get(i);
}

std::string Table::str(std::string_view field) const {
  Value v = get(field);
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  return {};
}

Decimal Table::num(std::string_view field) const {
  Value v = get(field);
  if (auto* d = std::get_if<Decimal>(&v)) return *d;
  return {};
}

Date Table::date(std::string_view field) const {
  Value v = get(field);
  if (auto* d = std::get_if<Date>(&v)) return *d;
  return {};
}

bool Table::logical(std::string_view field) const {
  Value v = get(field);
  if (auto* b = std::get_if<bool>(&v)) return *b;
  return false;
}

Status Table::put(std::string_view field, const Value& value) {
  int i = layout().find(field);
  if (i < 0) return Status::fail(Status::Invalid, "Campo " + std::string(field) + " não existe em " + layout().name);
  return put(i, value);
}

Status Table::putRecord(const Record& record) {
  if (!record.layout()) return Status::ok();
  // checked whole first: a value that does not fit leaves the record as it was
  if (std::string why; !fitsLayout(layout(), record, &why)) return Status::fail(Status::Invalid, why);
  const Layout& from = *record.layout();
  for (size_t i = 0; i < from.fields.size(); ++i) {
    int j = layout().find(from.fields[i].name);
    if (j < 0) continue;
    Status s = put(j, record.at(int(i)));
    if (s.code != Status::Ok) return s;
  }
  return Status::ok();
}

}  // namespace tx
