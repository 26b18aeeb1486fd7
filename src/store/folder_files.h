// Private: the files of a folder as the maintenance routines see them (tables, index files).
#pragma once

#include <string>
#include <vector>

namespace tx::files {

// Whether two folder paths name the same folder on disk.
bool sameFolder(const std::string& a, const std::string& b);
// Paths of the regular files of `folder` whose name ends in `ext` (".cdx"), without regard to
// case, sorted.
std::vector<std::string> listFiles(const std::string& folder, const std::string& ext);
// The file name without folder and extension, in upper case ("dir/imp0422.dbf" -> "IMP0422").
std::string stemOf(const std::string& path);
// The index file names (upper case, without ".cdx") a table named `stem` keeps in its folder:
// its own name, the name + "B" and + "C", and the files the catalogue names for it.
std::vector<std::string> indexNamesOf(const std::string& stem);
// The existing index files of the table at `tablePath`.
std::vector<std::string> indexFilesOf(const std::string& tablePath);
// Removes a file; false (with the reason in `why`) when it exists and cannot be removed.
bool removeFile(const std::string& path, std::string* why = nullptr);

}  // namespace tx::files
