// Creates the program folder's code list tables from the installed data files.
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "os_file.h"
#include "tx/store/catalogue.h"
#include "tx/store/code_lists.h"
#include "tx/store/layouts.h"
#include "tx/store/table.h"

namespace tx {

namespace {

std::string upper(std::string s) {
  for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool hasMemo(const Layout& l) {
  for (const auto& f : l.fields)
    if (f.type == FieldType::Memo) return true;
  return false;
}

void removeQuietly(const std::string& path) { os::removeFile(path); }

}  // namespace

bool installCodeList(const std::string& folder, std::string_view table, bool* created, std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  bool dummy = false;
  if (!created) created = &dummy;
  *created = false;
  const Layout* layout = layoutNamed(table);
  if (!layout) {
    *error = fmt::format("Tabela {} desconhecida", table);
    return false;
  }
  const std::string name = upper(layout->name);
  if (!folderExists(folder)) {
    *error = fmt::format("Pasta {} não encontrada", folder);
    return false;
  }
  if (!findFile(folder + "/", name + ".DBF").empty()) return true;

  CodeListResult rows = loadCodeList(name);
  if (!rows.ok) {
    *error = rows.message;
    return false;
  }
  // Built under a private name, renamed into place when complete.
  const std::string tmpBase = fmt::format("{}/~{}{}", folder, name, getpid());
  const std::string tmp = tmpBase + ".DBF", tmpMemo = tmpBase + ".DBT";
  removeQuietly(tmp);
  removeQuietly(tmpMemo);
  auto fail = [&](const std::string& what) {
    *error = fmt::format("Não foi possível criar {}/{}.DBF: {}", folder, name, what);
    removeQuietly(tmp);
    removeQuietly(tmpMemo);
    return false;
  };
  Status s = Table::create(tmp, *layout);
  if (!s) return fail(s.message);
  {
    auto t = Table::open(tmp, OpenMode::Exclusive, &s);
    if (!t) return fail(s.message);
    for (const auto& r : rows.rows) {
      if (!(s = t->tryAppend())) return fail(s.message);
      if (!(s = t->putRecord(r))) return fail(s.message);
      if (!(s = t->unlock())) return fail(s.message);
    }
  }
  // Moved into place only where the name is free: a table another terminal installed meanwhile
  // is kept.
  const std::string finalBase = folder + "/" + name;
  if (hasMemo(*layout))
    if (os::Err e = os::renameNoReplace(tmpMemo, finalBase + ".DBT"); e && e.code != EEXIST) return fail(e.text());
  if (os::Err e = os::renameNoReplace(tmp, finalBase + ".DBF")) {
    if (e.code != EEXIST) return fail(e.text());
    removeQuietly(tmp);
    removeQuietly(tmpMemo);
    return true;
  }
  removeQuietly(tmp);
  removeQuietly(tmpMemo);
  *created = true;
  return true;
}

bool installCodeLists(const std::string& folder, std::vector<std::string>* created, std::string* error) {
  for (const auto& name : installedCodeLists()) {
    bool made = false;
    if (!installCodeList(folder, name, &made, error)) return false;
    if (made && created) created->push_back(name);
  }
  return true;
}

}  // namespace tx
