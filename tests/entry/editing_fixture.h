// Test fixture of the return editor: program, data and work folders of one terminal, a recording
// operator, a fixed date, returns written the way the program writes them, dbfread to read back.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "run_program.h"
#include "tx/entry/blank_return.h"
#include "tx/entry/return_editing.h"
#include "tx/entry/return_tables.h"
#include "tx/store/catalogue.h"
#include "tx/store/layouts.h"
#include "tx/store/operator.h"

namespace tx::entry::testing {

namespace fs = std::filesystem;

// The visible records of a table as dbfread (the system's python) reads them, blanks trimmed.
inline nlohmann::json dbfRecords(const std::string& path) {
  static const char* script = R"(
import json, sys
from dbfread import DBF
t = DBF(sys.argv[1], raw=True, encoding='cp850')
print(json.dumps([{k: v.decode('cp850').strip() for k, v in r.items()} for r in t]))
)";
  auto run = tx::testing::runProgram({"/usr/bin/python3", "-c", script, path});
  auto j = nlohmann::json::parse(run.out, nullptr, false);
  return j.is_discarded() ? nlohmann::json() : j;
}

inline std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A return of `cpf` named `name` with `assets` assets (lines 10, 20 ...), `incomes` income rows
// and `payments` payments.
inline ReturnData sampleReturn(const std::string& cpf, const std::string& name, int assets = 2, int incomes = 1,
                               int payments = 1) {
  ReturnData r;
  r.cpf = cpf;
  for (int n : {9, 1}) applyBlankReturn(r.add(n), clock());
  r.single(9)->set("NOMECONTR", name);
  for (int i = 1; i <= assets; ++i) {
    Record& a = r.add(4);
    a.set("I7_0", Decimal(i * 10));
    a.set("I7_1", Decimal(i));
    a.set("I7_2", "BEM " + std::to_string(i));
    a.set("I7_4", Decimal(1000 * i));
    a.set("GRPO", std::string("01"));
    a.set("CODB", std::string("11"));
  }
  for (int i = 1; i <= incomes; ++i) {
    Record& a = r.add(2);
    a.set("I1_1", std::string("J"));
    a.set("I1_11", std::string("S"));
    a.set("I1_2", "EMPRESA " + std::to_string(i));
    a.set("I1_3", std::string("11.222.333/0001-81"));
    a.set("I1_4", Decimal(30000 + i));
  }
  for (int i = 1; i <= payments; ++i) {
    Record& p = r.add(6);
    p.set("I6_1", "MEDICO " + std::to_string(i));
    p.set("I6_3", Decimal(10));
    p.set("I6_4", Decimal(100 * i));
  }
  return r;
}

class EditingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tx-editing-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    prog = root + "/Programa/";
    data = root + "/Pasta Clientes/";
    work = root + "/Trabalho/";
    for (const auto& d : {prog, data, work}) fs::create_directories(d);
    useTerminal("05");
    rec.realPause = false;
    setOperator(&rec);
    setClock(std::make_shared<FixedClock>(*Date::ymd(2022, 3, 15), 9 * 3600));
  }
  void TearDown() override {
    closeWorkCopies();
    workAreas().closeAll();
    static RecordingOperator idle;
    setOperator(&idle);
    setClock(std::make_shared<SystemClock>());
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  void useTerminal(const std::string& nn) {
    StoreContext& c = storeContext();
    c = StoreContext{};
    c.ARQDEF = prog;
    c.LOCARQ = data;
    c.LOCTRAB = work;
    c.NUSU = nn;
  }

  void store(const std::vector<ReturnData>& returns) {
    for (const auto& o : writeReturns(returns)) ASSERT_EQ(o.error, "") << o.cpf;
  }

  std::string table(int n) { return catalogueEntry(n)->path() + ".DBF"; }

  // The records of `cpf` in table `n`, read back by dbfread.
  std::vector<nlohmann::json> rowsOf(int n, const std::string& cpf) {
    std::vector<nlohmann::json> out;
    nlohmann::json all = dbfRecords(table(n));
    EXPECT_TRUE(all.is_array()) << "dbfread could not read " << table(n);
    if (!all.is_array()) return out;
    for (const auto& r : all)
      if (r.value("CPF", "") == cpf) out.push_back(r);
    return out;
  }
  std::vector<std::string> column(int n, const std::string& cpf, const std::string& field) {
    std::vector<std::string> v;
    for (const auto& r : rowsOf(n, cpf)) v.push_back(r.value(field, ""));
    return v;
  }

  // Appends a row to the work copy of table `n` (as the list editor does).
  static void addToCopy(int n, const std::string& cpf, const std::vector<std::pair<const char*, Value>>& values) {
    Table* t = workAreas().table(workArea(n));
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->tryAppend());
    ASSERT_TRUE(t->put("CPF", Value(cpf)));
    for (const auto& [f, v] : values) ASSERT_TRUE(t->put(f, v)) << f;
    ASSERT_TRUE(t->unlock());
  }

  SaveSettings settings() {
    SaveSettings s;
    s.NOMEAG = "MARIA";
    return s;
  }

  std::string root, prog, data, work;
  RecordingOperator rec;
};

}  // namespace tx::entry::testing
