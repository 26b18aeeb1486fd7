// The files of a folder as the maintenance routines see them: listing, index files of a table, removal.
#include "folder_files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "os_file.h"
#include "tx/store/catalogue.h"
#include "tx/store/text.h"

namespace tx::files {

bool sameFolder(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  return os::sameFile(withSlash(a), withSlash(b)) || withSlash(a) == withSlash(b);
}

std::vector<std::string> listFiles(const std::string& folder, const std::string& ext) {
  std::vector<std::string> out;
  std::string dir = withSlash(folder);
  std::string want = upperAscii(ext);
  for (const std::string& name : os::listRegularFiles(dir)) {
    if (name.size() <= want.size()) continue;
    if (upperAscii(name.substr(name.size() - want.size())) != want) continue;
    out.push_back(dir + name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string stemOf(const std::string& path) {
  std::string name = os::baseOf(path);
  auto dot = name.rfind('.');
  return upperAscii(dot == std::string::npos ? name : name.substr(0, dot));
}

std::vector<std::string> indexNamesOf(const std::string& stemIn) {
  std::string stem = upperAscii(stemIn);
  std::vector<std::string> names{stem, stem + "B", stem + "C"};
  for (int n : catalogueNumbers()) {
    if (n == 41) continue;  // a named IMP21 file: covered by number 21
    auto e = catalogueEntry(n);
    if (!e || upperAscii(e->name) != stem) continue;
    for (const auto& i : e->indexes) {
      std::string name = stemOf(i.path);
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
  }
  return names;
}

std::vector<std::string> indexFilesOf(const std::string& tablePath) {
  std::vector<std::string> out;
  std::string folder = os::dirOf(tablePath) + "/";
  std::vector<std::string> names = indexNamesOf(stemOf(tablePath));
  for (const auto& f : listFiles(folder, ".cdx"))
    if (std::find(names.begin(), names.end(), stemOf(f)) != names.end()) out.push_back(f);
  return out;
}

bool removeFile(const std::string& path, std::string* why) {
  if (auto e = os::removeFile(path)) {
    if (e.code == ENOENT) return true;
    if (why) *why = e.text();
    return false;
  }
  return true;
}

}  // namespace tx::files
