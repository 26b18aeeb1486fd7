// Test fixture: a fresh program, data and work folder, a recording operator and a fixed date.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "child_process.h"
#include "tx/store/catalogue.h"
#include "tx/store/layouts.h"
#include "recording_operator.h"

namespace tx::cattest {

namespace fs = std::filesystem;

// What dbfread (the system's python, as the tools exchanging these folders would use it) finds
// in a table: {"fields": [[name, type, length, decimals], ...], "records": [{field: text}]},
// values as stored, blanks trimmed; deleted records are not listed.
inline nlohmann::json readWithDbfread(const std::string& path) {
  static const char* script = R"(
import json, sys
from dbfread import DBF
t = DBF(sys.argv[1], raw=True, encoding='cp850')
out = {'fields': [[f.name, f.type, f.length, f.decimal_count] for f in t.fields], 'records': []}
for r in t:
    out['records'].append({k: v.decode('cp850').strip() for k, v in r.items()})
print(json.dumps(out))
)";
  ChildProcess py({"/usr/bin/python3", "-c", script, path});
  std::string out = py.readAll();
  int rc = py.wait();
  if (rc != 0 || out.empty()) return nlohmann::json();
  return nlohmann::json::parse(out, nullptr, false);
}

inline nlohmann::json fieldsOf(const Layout& l) {
  nlohmann::json v = nlohmann::json::array();
  for (const auto& f : l.fields)
    v.push_back({f.name, std::string(1, static_cast<char>(f.type)), f.width, f.decimals});
  return v;
}

class StoreFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tx-store-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    // Mixed case and a blank: paths are used exactly as spelled.
    prog = root + "/Programa TX/";
    data = root + "/Pasta Um/";
    work = root + "/Trab/";
    for (const auto& d : {prog, data, work}) fs::create_directories(d);
    StoreContext& c = storeContext();
    c = StoreContext{};
    c.ARQDEF = prog;
    c.LOCARQ = data;
    c.LOCTRAB = work;
    c.NUSU = "05";
    rec.realPause = false;
    setOperator(&rec);
    setClock(std::make_shared<FixedClock>(*Date::ymd(2022, 3, 15)));
  }

  void TearDown() override {
    workAreas().closeAll();
    static RecordingOperator idle;
    setOperator(&idle);
    setClock(std::make_shared<SystemClock>());
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // Names of the files in `folder`, sorted.
  static std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(folder)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
  }

  // Appends a record to the table in the selected area.
  static void append(const std::vector<std::pair<const char*, Value>>& values) {
    ASSERT_TRUE(ADD_REC(5));
    Table* t = workAreas().current();
    for (const auto& [f, v] : values) ASSERT_TRUE(t->put(f, v)) << f;
    ASSERT_TRUE(t->unlock());
  }

  // Installs the code lists the program ships (empty, with their layouts).
  void installCodeLists() {
    for (int n : {46, 47, 48, 49, 51, 58, 66}) {
      auto e = catalogueEntry(n);
      ASSERT_TRUE(e);
      ASSERT_TRUE(Table::create(e->path() + ".DBF", *layoutFor(n))) << n;
    }
  }

  std::string root, prog, data, work;
  RecordingOperator rec;
};

inline std::string probePath() { return TX_STORE_PROBE; }

}  // namespace tx::cattest
