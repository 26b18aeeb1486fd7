// Saving one taxpayer's return into a large income table, against SQLite doing the same.
//
//   build/bench/save_bench [records] [runs]      (default: 1000000 5; folder: $TMPDIR or /tmp)
//
// Ours: the whole save of a return (ReturnSave: every return table taken, journal written and
// synced, the taxpayer's old income rows marked deleted, the new ones appended, the changed
// tables synced, the journal dropped). SQLite: WAL, synchronous=FULL (every commit synced, the
// same durability), an index on cpf, the same change in one transaction. Both: wall and CPU
// time of each run; median, minimum and maximum printed.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tx/store/catalogue.h"
#include "tx/store/layouts.h"
#include "tx/store/return_save.h"

namespace {

double cpuNow() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double wallNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Sample {
  double wall, cpu;
};

template <class F>
Sample measure(F&& f) {
  double w = wallNow(), c = cpuNow();
  f();
  return {wallNow() - w, cpuNow() - c};
}

void die(const std::string& m) {
  std::fprintf(stderr, "%s\n", m.c_str());
  std::exit(1);
}

std::string cpfOf(size_t taxpayer) {
  char b[16];
  std::snprintf(b, sizeof b, "%011zu", 10000000000 + taxpayer * 7919 % 89999999999);
  return b;
}

constexpr int kRowsPerTaxpayer = 5;

// The income rows of a taxpayer (version `v`): employer, amounts.
std::vector<std::pair<std::string, std::string>> rowText(size_t taxpayer, int k, int v) {
  return {{"I1_2", "EMPRESA PAGADORA " + std::to_string(taxpayer % 100000) + " LTDA V" + std::to_string(v)},
          {"I1_3", std::to_string(10000000000000ULL + taxpayer * 31 + k)}};
}

void fillOurs(size_t records) {
  if (!tx::ABERTURA(2, true)) die("IMP02 não pôde ser aberto");
  tx::Table* t = tx::selectArea(2);
  const tx::Layout& l = t->layout();
  const int amount = l.find("I1_4");
  for (size_t r = 0; r < records; ++r) {
    size_t who = r / kRowsPerTaxpayer;
    if (!t->tryAppend()) die("append failed");
    (void)t->put("CPF", cpfOf(who));
    for (const auto& [f, v] : rowText(who, int(r % kRowsPerTaxpayer), 0)) (void)t->put(f, v);
    if (amount >= 0) (void)t->put(amount, tx::Decimal::fromUnits(tx::Decimal::Units(r % 100000) * 1000000));
    if (auto u = t->unlock(); !u) die(u.message);
  }
  tx::workAreas().close(2);
}

Sample saveOurs(size_t taxpayer, int rows, int v) {
  tx::ReturnData r;
  r.cpf = cpfOf(taxpayer);
  for (int k = 0; k < rows; ++k) {
    tx::Record& rec = r.add(2);
    for (const auto& [f, text] : rowText(taxpayer, k, v)) rec.set(f, text);
    rec.set("I1_4", tx::Decimal(1000 + k));
  }
  return measure([&] {
    tx::ReturnSave save;
    if (auto s = save.take(); !s) die(s.message);
    std::vector<std::string> rejected;
    if (auto s = save.commit({r}, &rejected); !s) die(s.message);
    if (!rejected[0].empty()) die(rejected[0]);
  });
}

void exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) die(std::string("sqlite: ") + err);
}

sqlite3* fillSqlite(const std::string& path, size_t records) {
  for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(path + s);
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) die("sqlite open");
  exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
  exec(db, "CREATE TABLE income(cpf TEXT, fonte TEXT, cnpj TEXT, amount INTEGER); CREATE INDEX income_cpf ON income(cpf);");
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO income VALUES(?,?,?,?)", -1, &ins, nullptr);
  exec(db, "BEGIN");
  for (size_t r = 0; r < records; ++r) {
    size_t who = r / kRowsPerTaxpayer;
    auto text = rowText(who, int(r % kRowsPerTaxpayer), 0);
    std::string cpf = cpfOf(who);
    sqlite3_bind_text(ins, 1, cpf.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 2, text[0].second.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 3, text[1].second.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(ins, 4, (long long)(r % 100000) * 100);
    if (sqlite3_step(ins) != SQLITE_DONE) die("sqlite insert");
    sqlite3_reset(ins);
  }
  exec(db, "COMMIT");
  sqlite3_finalize(ins);
  return db;
}

Sample saveSqlite(sqlite3* db, size_t taxpayer, int rows, int v) {
  const std::string cpf = cpfOf(taxpayer);
  return measure([&] {
    exec(db, "BEGIN");
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, "DELETE FROM income WHERE cpf=?", -1, &q, nullptr);
    sqlite3_bind_text(q, 1, cpf.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(q) != SQLITE_DONE) die("sqlite delete");
    sqlite3_finalize(q);
    sqlite3_prepare_v2(db, "INSERT INTO income VALUES(?,?,?,?)", -1, &q, nullptr);
    for (int k = 0; k < rows; ++k) {
      auto text = rowText(taxpayer, k, v);
      sqlite3_bind_text(q, 1, cpf.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(q, 2, text[0].second.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(q, 3, text[1].second.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(q, 4, 100000 + k * 100);
      if (sqlite3_step(q) != SQLITE_DONE) die("sqlite insert");
      sqlite3_reset(q);
    }
    sqlite3_finalize(q);
    exec(db, "COMMIT");
  });
}

void report(const char* what, std::vector<Sample> ours, std::vector<Sample> theirs) {
  auto stats = [](std::vector<Sample> v, bool wall) {
    std::vector<double> x;
    for (auto& s : v) x.push_back((wall ? s.wall : s.cpu) * 1e3);
    std::sort(x.begin(), x.end());
    return std::vector<double>{x[x.size() / 2], x.front(), x.back()};
  };
  for (bool wall : {true, false}) {
    auto a = stats(ours, wall), b = stats(theirs, wall);
    std::printf("  %-40s %-4s ours %8.3f ms (%.3f-%.3f) | sqlite %8.3f ms (%.3f-%.3f) | sqlite/ours %5.2f\n", what,
                wall ? "wall" : "cpu", a[0], a[1], a[2], b[0], b[1], b[2], b[0] / a[0]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const size_t records = argc > 1 ? std::stoul(argv[1]) : 1000000;
  const int runs = argc > 2 ? std::stoi(argv[2]) : 5;
  const char* tmp = std::getenv("TMPDIR");
  const std::string dir = std::string(tmp ? tmp : "/tmp") + "/tx_save_bench_" + std::to_string(getpid());
  std::filesystem::create_directories(dir + "/prog");
  std::filesystem::create_directories(dir + "/data");
  tx::StoreContext& ctx = tx::storeContext();
  ctx.ARQDEF = ctx.LOCTRAB = dir + "/prog/";
  ctx.LOCARQ = dir + "/data/";
  ctx.NUSU = "00";

  fillOurs(records);
  sqlite3* db = fillSqlite(dir + "/bench.sqlite", records);
  const size_t taxpayers = records / kRowsPerTaxpayer;
  std::mt19937 rng(7);
  std::vector<Sample> oursSave, theirsSave, oursDelete, theirsDelete;
  for (int i = 0; i < runs; ++i) {
    size_t who = rng() % taxpayers;
    oursSave.push_back(saveOurs(who, kRowsPerTaxpayer, i + 1));
    theirsSave.push_back(saveSqlite(db, who, kRowsPerTaxpayer, i + 1));
    who = rng() % taxpayers;
    oursDelete.push_back(saveOurs(who, 0, i + 1));
    theirsDelete.push_back(saveSqlite(db, who, 0, i + 1));
  }
  std::printf("%zu income records, %d runs (median, min-max)\n", records, runs);
  report("delete one taxpayer + save 5 new rows", oursSave, theirsSave);
  report("delete one taxpayer", oursDelete, theirsDelete);

  // The pack a save runs once deleted records pass their share, and its cost spread over the
  // saves that lead to it.
  if (!tx::ABERTURA(2, true)) die("IMP02 não pôde ser aberto");
  Sample pack = measure([] {
    if (auto s = tx::selectArea(2)->pack(); !s) die(s.message);
  });
  tx::workAreas().close(2);
  const double savesPerPack = tx::ReturnSave::kPackShare / (1 - tx::ReturnSave::kPackShare) * double(records) / kRowsPerTaxpayer;
  std::printf("  pack of IMP02: wall %.3f s, cpu %.3f s; one in %.0f saves of %d rows: %.3f ms of wall time per save\n",
              pack.wall, pack.cpu, savesPerPack, kRowsPerTaxpayer, pack.wall * 1e3 / savesPerPack);
  sqlite3_close(db);
  std::filesystem::remove_all(dir);
  return 0;
}
