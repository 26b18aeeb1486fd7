// Helpers shared by the table engine tests: scratch folders, layouts and running python3-dbfread.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tx/store/record.h"
#include "tx/store/table.h"

namespace tx::testing {

// A fresh folder under /tmp, removed at the end of the test.
class ScratchDir {
 public:
  ScratchDir() {
    char tmpl[] = "/tmp/txstoreXXXXXX";
    path_ = mkdtemp(tmpl);
  }
  ~ScratchDir() { std::filesystem::remove_all(path_); }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline FieldDef F(const char* name, FieldType t, int w, int d = 0) { return FieldDef{name, t, w, d}; }

inline Decimal Dec(const char* s) { return *Decimal::parse(s); }

// Runs the system python (not a pyenv one) with `script`, returning its standard output.
inline std::string runPython(const std::string& script, int* rc = nullptr) {
  std::string file = "/tmp/txstore_py_" + std::to_string(getpid()) + ".py";
  std::ofstream(file) << script;
  std::string out;
  FILE* p = popen(("/usr/bin/python3 " + file + " 2>&1").c_str(), "r");
  if (!p) return "popen failed";
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  int r = pclose(p);
  if (rc) *rc = r;
  std::remove(file.c_str());
  return out;
}

// In a forked child, where a failed EXPECT reaches nobody: a failed store call ends the child
// with status 7, which the parent's checks of the child's answers and exit status meet.
inline void orExit(const Status& s) {
  if (!s) _exit(7);
}

inline std::unique_ptr<Table> mustOpen(const std::string& path, OpenMode mode = OpenMode::Shared) {
  Status s;
  auto t = Table::open(path, mode, &s);
  EXPECT_TRUE(t) << s.message;
  return t;
}

}  // namespace tx::testing
