// Creates the program folder's code list tables from the installed data files.
#include <fmt/format.h>

#include <cctype>
#include <future>

#include "os_file.h"
#include "tx/store/catalogue.h"
#include "tx/store/code_lists.h"
#include "tx/store/layouts.h"
#include "tx/store/table.h"
#include "tx/store/text.h"

namespace tx {

namespace {

// installCodeList without the folder's final sync.
bool install(const std::string& folder, std::string_view table, bool* created, std::string* error) {
  *created = false;
  const Layout* layout = layoutNamed(table);
  if (!layout) {
    *error = fmt::format("Tabela {} desconhecida", table);
    return false;
  }
  const std::string name = upperAscii(layout->name);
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
  Status s = Table::createWith(folder + "/" + name + ".DBF", *layout, rows.rows);
  if (!s) {
    // A table another terminal installed meanwhile is kept.
    if (!findFile(folder + "/", name + ".DBF").empty()) return true;
    *error = fmt::format("Não foi possível criar {}/{}.DBF: {}", folder, name, s.message);
    return false;
  }
  *created = true;
  return true;
}

}  // namespace

bool installCodeList(const std::string& folder, std::string_view table, bool* created,
                     std::string* error) {
  std::string ignored;
  bool dummy = false;
  if (!install(folder, table, created ? created : &dummy, error ? error : &ignored)) return false;
  if (created && *created) os::syncCreationDir(folder);
  return true;
}

bool installCodeLists(const std::string& folder, std::vector<std::string>* created,
                      std::string* error) {
  // Each table is read, built and synced on its own thread: the file system commits the syncs
  // of files written together at once, instead of one after the other.
  struct Job {
    std::string name;
    bool created = false;
    std::string error;
    std::future<bool> done;
  };
  std::vector<std::string> missing;
  for (const auto& name : installedCodeLists())
    if (findFile(folder + "/", name + ".DBF").empty()) missing.push_back(name);
  std::vector<Job> jobs(missing.size());
  for (size_t i = 0; i < missing.size(); ++i) {
    Job& j = jobs[i];
    j.name = missing[i];
    j.done = std::async(std::launch::async,
                        [&folder, &j] { return install(folder, j.name, &j.created, &j.error); });
  }
  bool ok = true, any = false;
  for (auto& j : jobs) {
    bool fine = j.done.get();
    if (!fine && ok && error) *error = j.error;
    ok = ok && fine;
    any = any || j.created;
    if (j.created && created) created->push_back(j.name);
  }
  if (any) os::syncCreationDir(folder);
  return ok;
}

}  // namespace tx
