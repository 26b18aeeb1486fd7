// Creates the program folder's code list tables from the installed data files.
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tx/store/code_lists.h"
#include "tx/store/layouts.h"
#include "tx/store/table.h"

namespace tx {

namespace {

namespace fs = std::filesystem;

std::string upper(std::string s) {
  for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The file `name` of `folder` whatever the case of its letters ("" when there is none).
std::string existing(const std::string& folder, const std::string& name) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (upper(e.path().filename().string()) == upper(name)) return e.path().string();
  return {};
}

bool hasMemo(const Layout& l) {
  for (const auto& f : l.fields)
    if (f.type == FieldType::Memo) return true;
  return false;
}

void removeQuietly(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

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
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    *error = fmt::format("Pasta {} não encontrada", folder);
    return false;
  }
  if (!existing(folder, name + ".DBF").empty()) return true;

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
  // Linked, never renamed, into place: a table another terminal installed meanwhile is kept.
  const std::string finalBase = folder + "/" + name;
  if (hasMemo(*layout) && ::link(tmpMemo.c_str(), (finalBase + ".DBT").c_str()) != 0 && errno != EEXIST)
    return fail(std::strerror(errno));
  if (::link(tmp.c_str(), (finalBase + ".DBF").c_str()) != 0) {
    if (errno != EEXIST) return fail(std::strerror(errno));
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
