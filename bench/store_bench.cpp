// Table engine benchmark against SQLite: append with an index, random seeks, an ordered scan, delete one taxpayer and pack.
//
//   build-bench/store_bench [records...]      (default: 100000 1000000; folder: $TMPDIR or /tmp)
#include <sqlite3.h>
#include <unistd.h>

#include <ctime>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tx/store/table.h"

namespace {

// Time is the process's CPU time (user + system): the machines this runs on are shared, and
// wall-clock figures there measure the neighbours. Waits for the disk (fsync) are not in it.
struct Clock {
  using time_point = double;
  static double now() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
  }
};

double since(double t0) { return Clock::now() - t0; }

// One income row of a return: who paid what to whom.
struct Row {
  std::string cpf, fonte, cnpj, descr, ender;
  long long cents[5];
  int y, m, d;
};

std::vector<Row> makeRows(size_t n, std::vector<std::string>* cpfs) {
  std::mt19937_64 rng(42);
  std::vector<Row> rows(n);
  size_t taxpayers = n / 5;
  cpfs->clear();
  for (size_t i = 0; i < taxpayers; ++i) {
    char b[16];
    std::snprintf(b, sizeof b, "%011llu", (unsigned long long)(rng() % 99999999999ULL));
    cpfs->push_back(b);
  }
  for (size_t i = 0; i < n; ++i) {
    Row& r = rows[i];
    r.cpf = (*cpfs)[rng() % taxpayers];
    r.fonte = "EMPRESA PAGADORA NUMERO " + std::to_string(rng() % 100000) + " LTDA";
    r.cnpj = std::to_string(10000000000000ULL + rng() % 89999999999999ULL);
    r.descr = "RENDIMENTOS DO TRABALHO ASSALARIADO " + std::to_string(i);
    r.ender = "RUA DAS FLORES " + std::to_string(rng() % 5000) + " CENTRO SAO PAULO SP";
    for (auto& c : r.cents) c = (long long)(rng() % 100000000) - 1000;
    r.y = 2021;
    r.m = 1 + int(rng() % 12);
    r.d = 1 + int(rng() % 28);
  }
  return rows;
}

tx::Layout incomeLayout() {
  using tx::FieldType;
  tx::Layout l;
  l.name = "IMP02";
  l.fields = {{"CPF", FieldType::Character, 11, 0},     {"FONTE", FieldType::Character, 60, 0},
              {"CNPJ", FieldType::Character, 14, 0},    {"DESCR", FieldType::Character, 60, 0},
              {"ENDER", FieldType::Character, 60, 0},   {"I2_1", FieldType::Numeric, 15, 2},
              {"I2_2", FieldType::Numeric, 15, 2},      {"I2_3", FieldType::Numeric, 15, 2},
              {"I2_4", FieldType::Numeric, 15, 2},      {"I2_5", FieldType::Numeric, 15, 2},
              {"DT_PG", FieldType::Date, 8, 0}};
  return l;
}

struct Result {
  double append = 0, seek = 0, scan = 0, pack = 0;
  long long checksum = 0;  // keeps the work observable and compares the two engines
};

void die(const std::string& m) {
  std::fprintf(stderr, "%s\n", m.c_str());
  std::exit(1);
}

Result runOurs(const std::string& dir, const std::vector<Row>& rows, const std::vector<std::string>& probes,
               const std::string& victim, tx::OpenMode mode) {
  Result res;
  std::string path = dir + "/IMP0222.DBF";
  std::filesystem::remove(path);
  std::filesystem::remove(dir + "/IMP0222.cdx");
  if (!tx::Table::create(path, incomeLayout())) die("create failed");
  tx::Status s;
  auto t = tx::Table::open(path, mode, &s);
  if (!t) die(s.message);
  if (!t->attachIndex(dir + "/IMP0222", "CPF")) die("index failed");
  const int fCpf = 0, fFonte = 1, fCnpj = 2, fDescr = 3, fEnder = 4, fV = 5, fDt = 10;
  auto t0 = Clock::now();
  for (const Row& r : rows) {
    if (!t->tryAppend()) die("append failed");
    auto put = [&](int field, const tx::Value& v) {
      if (auto p = t->put(field, v); !p) die(p.message);
    };
    put(fCpf, r.cpf);
    put(fFonte, r.fonte);
    put(fCnpj, r.cnpj);
    put(fDescr, r.descr);
    put(fEnder, r.ender);
    for (int i = 0; i < 5; ++i) put(fV + i, tx::Decimal::fromUnits(tx::Decimal::Units(r.cents[i]) * 1000000));
    put(fDt, *tx::Date::ymd(r.y, r.m, r.d));
    if (auto u = t->unlock(); !u) die(u.message);
  }
  // an exclusive open keeps index pages in memory until this point: count it in
  t.reset();
  t = tx::Table::open(path, mode, &s);
  if (!t || !t->attachIndex(dir + "/IMP0222", "CPF")) die("reopen failed");
  res.append = since(t0);

  t0 = Clock::now();
  for (const auto& k : probes) {
    if (!t->seek(k)) die("seek missed " + k);
    res.checksum += t->num("I2_1").toInt();
  }
  res.seek = since(t0);

  t0 = Clock::now();
  long long n = 0;
  tx::Decimal sum;
  for (t->goTop(); !t->eof(); t->skip()) {
    sum += t->num("I2_1");
    ++n;
  }
  res.scan = since(t0);
  if (size_t(n) != rows.size()) die("scan count " + std::to_string(n));
  res.checksum += sum.toInt();

  t0 = Clock::now();
  if (!t->tryLockTable()) die("table lock failed");
  for (t->seek(victim); !t->eof() && t->str("CPF") == victim; t->skip())
    if (auto d = t->deleteRecord(); !d) die(d.message);
  if (auto p = t->pack(); !p) die(p.message);
  if (auto u = t->unlock(); !u) die(u.message);
  res.pack = since(t0);
  res.checksum += t->recCount();
  return res;
}

void exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) die(std::string("sqlite: ") + err);
}

Result runSqlite(const std::string& dir, const std::vector<Row>& rows, const std::vector<std::string>& probes,
                 const std::string& victim) {
  Result res;
  std::string path = dir + "/bench.sqlite";
  std::filesystem::remove(path);
  std::filesystem::remove(path + "-wal");
  std::filesystem::remove(path + "-shm");
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) die("sqlite open");
  exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
  exec(db,
       "CREATE TABLE income(cpf TEXT, fonte TEXT, cnpj TEXT, descr TEXT, ender TEXT, v1 INTEGER, v2 INTEGER,"
       " v3 INTEGER, v4 INTEGER, v5 INTEGER, dt TEXT); CREATE INDEX income_cpf ON income(cpf);");
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO income VALUES(?,?,?,?,?,?,?,?,?,?,?)", -1, &ins, nullptr);
  auto t0 = Clock::now();
  size_t i = 0;
  char dt[16];
  for (const Row& r : rows) {
    if (i % 1000 == 0) exec(db, "BEGIN");
    sqlite3_bind_text(ins, 1, r.cpf.c_str(), int(r.cpf.size()), SQLITE_STATIC);
    sqlite3_bind_text(ins, 2, r.fonte.c_str(), int(r.fonte.size()), SQLITE_STATIC);
    sqlite3_bind_text(ins, 3, r.cnpj.c_str(), int(r.cnpj.size()), SQLITE_STATIC);
    sqlite3_bind_text(ins, 4, r.descr.c_str(), int(r.descr.size()), SQLITE_STATIC);
    sqlite3_bind_text(ins, 5, r.ender.c_str(), int(r.ender.size()), SQLITE_STATIC);
    for (int k = 0; k < 5; ++k) sqlite3_bind_int64(ins, 6 + k, r.cents[k]);
    std::snprintf(dt, sizeof dt, "%04d%02d%02d", r.y, r.m, r.d);
    sqlite3_bind_text(ins, 11, dt, 8, SQLITE_TRANSIENT);
    if (sqlite3_step(ins) != SQLITE_DONE) die("sqlite insert");
    sqlite3_reset(ins);
    if (++i % 1000 == 0) exec(db, "COMMIT");
  }
  if (i % 1000 != 0) exec(db, "COMMIT");
  sqlite3_finalize(ins);
  res.append = since(t0);

  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(db, "SELECT v1 FROM income WHERE cpf=? ORDER BY cpf, rowid LIMIT 1", -1, &q, nullptr);
  t0 = Clock::now();
  for (const auto& k : probes) {
    sqlite3_bind_text(q, 1, k.c_str(), int(k.size()), SQLITE_STATIC);
    if (sqlite3_step(q) != SQLITE_ROW) die("sqlite seek missed");
    res.checksum += sqlite3_column_int64(q, 0) / 100;
    sqlite3_reset(q);
  }
  res.seek = since(t0);
  sqlite3_finalize(q);

  sqlite3_prepare_v2(db, "SELECT v1 FROM income ORDER BY cpf", -1, &q, nullptr);
  t0 = Clock::now();
  long long sum = 0, n = 0;
  while (sqlite3_step(q) == SQLITE_ROW) {
    sum += sqlite3_column_int64(q, 0);
    ++n;
  }
  res.scan = since(t0);
  sqlite3_finalize(q);
  res.checksum += sum / 100;

  t0 = Clock::now();
  sqlite3_prepare_v2(db, "DELETE FROM income WHERE cpf=?", -1, &q, nullptr);
  sqlite3_bind_text(q, 1, victim.c_str(), int(victim.size()), SQLITE_STATIC);
  sqlite3_step(q);
  sqlite3_finalize(q);
  exec(db, "VACUUM");
  res.pack = since(t0);
  sqlite3_prepare_v2(db, "SELECT count(*) FROM income", -1, &q, nullptr);
  sqlite3_step(q);
  res.checksum += sqlite3_column_int64(q, 0);
  sqlite3_finalize(q);
  sqlite3_close(db);
  return res;
}

void line(const char* what, double ours, double theirs, size_t ops) {
  std::printf("  %-34s %10.3f s %8.2f us/op | sqlite %10.3f s %8.2f us/op | sqlite/ours %6.2f\n", what, ours,
              ours * 1e6 / double(ops), theirs, theirs * 1e6 / double(ops), theirs / ours);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<size_t> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::stoul(argv[i]));
  if (sizes.empty()) sizes = {100000, 1000000};
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp ? tmp : "/tmp") + "/tx_store_bench_" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  for (size_t n : sizes) {
    std::vector<std::string> cpfs;
    auto rows = makeRows(n, &cpfs);
    std::mt19937 rng(9);
    std::vector<std::string> probes;
    for (size_t i = 0; i < 100000; ++i) probes.push_back(rows[rng() % rows.size()].cpf);
    std::string victim = rows[n / 2].cpf;
    Result sq = runSqlite(dir, rows, probes, victim);
    for (tx::OpenMode mode : {tx::OpenMode::Exclusive, tx::OpenMode::Shared}) {
      Result us = runOurs(dir, rows, probes, victim, mode);
      std::printf("%zu records, table opened %s (checksum %s)\n", n, mode == tx::OpenMode::Exclusive ? "exclusive" : "shared",
                  us.checksum == sq.checksum ? "equal" : "DIFFERENT");
      line("append, index on CPF", us.append, sq.append, n);
      line("random seek by CPF (100000)", us.seek, sq.seek, probes.size());
      line("ordered scan reading a field", us.scan, sq.scan, n);
      line("delete one taxpayer + pack", us.pack, sq.pack, 1);
    }
  }
  std::filesystem::remove_all(dir);
  return 0;
}
