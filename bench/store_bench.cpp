// Table engine benchmark against SQLite, like for like: appends one visible row at a time, random
// seeks, an ordered scan, and deleting one taxpayer's records.
//
//   build-bench/store_bench [--runs N] [--deletes-only] [records...]
//       default: 5 runs of 100000 and 1000000; folder: $TMPDIR or /tmp. --deletes-only fills the
//       tables the fastest way each engine has (our exclusive open, one SQLite transaction),
//       unmeasured, and measures the deletes alone: the 1,000,000-record run in minutes.
//
// One durability level for both engines: a change survives the kill of the process, not a power
// cut. Ours writes every change into the files (the page cache) before it answers and syncs only
// when asked; SQLite runs in WAL mode with synchronous=OFF (each commit is in the log file before
// it answers, never fsynced). Synced saves are measured by save_bench.
//
// Every row is visible to the other terminals once written on both sides: our shared open (each
// append a whole change: update lock, record, index page, header) against SQLite in autocommit
// (one transaction per INSERT). The exclusive open, how conversions write, is shown beside it.
// "Delete one taxpayer" (100 taxpayers one after the other, time per taxpayer) marks the records
// of one CPF deleted through the CPF index in one change
// (Table::deleteKey; no pack: the table is packed only when its deleted records pass a quarter)
// against SQLite's DELETE ... WHERE cpf = ?. Neither close is counted: the deletion marks are in
// our file when deleteKey answers (closing then only frees cached index pages), and SQLite's close
// is a checkpoint of its whole log.
//
// Each figure is measured in N fresh runs (new files each run): wall and CPU time (user +
// system) of the process, median and range. Only the engine is linked: no catalogue.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tx/store/table.h"

namespace {

double cpuNow() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double wallNow() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

struct Sample {
  double wall = 0, cpu = 0;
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

// One income row of a return: who paid what to whom.
struct Row {
  std::string cpf, fonte, cnpj, descr, ender;
  long long cents[5];
  int y, m, d;
};

// Five rows per taxpayer on average, the taxpayers' rows spread over the table.
std::vector<Row> makeRows(size_t n) {
  std::mt19937_64 rng(42);
  std::vector<Row> rows(n);
  size_t taxpayers = std::max<size_t>(1, n / 5);
  std::vector<std::string> cpfs;
  for (size_t i = 0; i < taxpayers; ++i) {
    char b[16];
    std::snprintf(b, sizeof b, "%011llu", (unsigned long long)(rng() % 99999999999ULL));
    cpfs.push_back(b);
  }
  for (size_t i = 0; i < n; ++i) {
    Row& r = rows[i];
    r.cpf = cpfs[rng() % taxpayers];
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
  l.fields = {{"CPF", FieldType::Character, 11, 0},   {"FONTE", FieldType::Character, 60, 0},
              {"CNPJ", FieldType::Character, 14, 0},  {"DESCR", FieldType::Character, 60, 0},
              {"ENDER", FieldType::Character, 60, 0}, {"I2_1", FieldType::Numeric, 15, 2},
              {"I2_2", FieldType::Numeric, 15, 2},    {"I2_3", FieldType::Numeric, 15, 2},
              {"I2_4", FieldType::Numeric, 15, 2},    {"I2_5", FieldType::Numeric, 15, 2},
              {"DT_PG", FieldType::Date, 8, 0}};
  return l;
}

// The samples of one run of each step, and what the run computed (both engines must agree).
struct Run {
  Sample append, seek, scan, deleteOne;
  long long checksum = 0;
  long long deleted = 0;
};

struct Work {
  const std::vector<Row>* rows;
  const std::vector<std::string>* probes;
  std::vector<std::string> victims;  // the taxpayers deleted, one after the other
  bool deletesOnly = false;          // fill unmeasured, measure only the deletes
};

void freshFolder(const std::string& dir) {
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
}

Run runOurs(const std::string& dir, const Work& w, tx::OpenMode mode) {
  Run res;
  freshFolder(dir);
  const std::string path = dir + "/IMP0222.DBF", index = dir + "/IMP0222";
  if (!tx::Table::create(path, incomeLayout())) die("create failed");
  tx::Status s;
  auto t = tx::Table::open(path, mode, &s);
  if (!t) die(s.message);
  if (!t->attachIndex(index, "CPF")) die("index failed");
  const int fCpf = 0, fFonte = 1, fCnpj = 2, fDescr = 3, fEnder = 4, fV = 5, fDt = 10;
  if (w.deletesOnly && mode == tx::OpenMode::Shared) {
    // filled through an exclusive open, then opened shared for the deletes
    t.reset();
    t = tx::Table::open(path, tx::OpenMode::Exclusive, &s);
    if (!t || !t->attachIndex(index, "CPF")) die("exclusive open failed");
  }
  res.append = measure([&] {
    for (const Row& r : *w.rows) {
      if (auto a = t->tryAppend(); !a) die(a.message);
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
    // an exclusive open keeps index pages in memory until it closes: counted in
    t.reset();
  });
  t = tx::Table::open(path, mode, &s);
  if (!t || !t->attachIndex(index, "CPF")) die("reopen failed");

  if (!w.deletesOnly) res.seek = measure([&] {
    for (const auto& k : *w.probes) {
      if (!t->seek(k)) die("seek missed " + k);
      res.checksum += t->num("I2_1").toInt();
    }
  });
  if (!w.deletesOnly) res.scan = measure([&] {
    long long n = 0;
    tx::Decimal sum;
    for (t->goTop(); !t->eof(); t->skip()) {
      sum += t->num("I2_1");
      ++n;
    }
    if (size_t(n) != w.rows->size()) die("scan count " + std::to_string(n));
    if (auto e = t->readError(); !e) die(e.message);
    res.checksum += sum.toInt();
  });
  res.deleteOne = measure([&] {
    for (const auto& victim : w.victims) {
      uint32_t marked = 0;
      if (auto d = t->deleteKey(victim, &marked); !d) die(d.message);
      res.deleted += marked;
    }
  });
  t.reset();
  return res;
}

void exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) die(std::string("sqlite: ") + err);
}

Run runSqlite(const std::string& dir, const Work& w) {
  Run res;
  freshFolder(dir);
  const std::string path = dir + "/bench.sqlite";
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) die("sqlite open");
  exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF;");
  exec(db,
       "CREATE TABLE income(cpf TEXT, fonte TEXT, cnpj TEXT, descr TEXT, ender TEXT, v1 INTEGER, v2 INTEGER,"
       " v3 INTEGER, v4 INTEGER, v5 INTEGER, dt TEXT); CREATE INDEX income_cpf ON income(cpf);");
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO income VALUES(?,?,?,?,?,?,?,?,?,?,?)", -1, &ins, nullptr);
  if (w.deletesOnly) exec(db, "BEGIN");  // filled in one transaction, unmeasured
  res.append = measure([&] {
    char dt[16];
    for (const Row& r : *w.rows) {
      sqlite3_bind_text(ins, 1, r.cpf.c_str(), int(r.cpf.size()), SQLITE_STATIC);
      sqlite3_bind_text(ins, 2, r.fonte.c_str(), int(r.fonte.size()), SQLITE_STATIC);
      sqlite3_bind_text(ins, 3, r.cnpj.c_str(), int(r.cnpj.size()), SQLITE_STATIC);
      sqlite3_bind_text(ins, 4, r.descr.c_str(), int(r.descr.size()), SQLITE_STATIC);
      sqlite3_bind_text(ins, 5, r.ender.c_str(), int(r.ender.size()), SQLITE_STATIC);
      for (int k = 0; k < 5; ++k) sqlite3_bind_int64(ins, 6 + k, r.cents[k]);
      std::snprintf(dt, sizeof dt, "%04d%02d%02d", r.y, r.m, r.d);
      sqlite3_bind_text(ins, 11, dt, 8, SQLITE_TRANSIENT);
      if (sqlite3_step(ins) != SQLITE_DONE) die("sqlite insert");  // autocommit: one transaction
      sqlite3_reset(ins);
    }
  });
  sqlite3_finalize(ins);
  if (w.deletesOnly) exec(db, "COMMIT");

  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(db, "SELECT v1 FROM income WHERE cpf=? ORDER BY cpf, rowid LIMIT 1", -1, &q, nullptr);
  if (!w.deletesOnly) res.seek = measure([&] {
    for (const auto& k : *w.probes) {
      sqlite3_bind_text(q, 1, k.c_str(), int(k.size()), SQLITE_STATIC);
      if (sqlite3_step(q) != SQLITE_ROW) die("sqlite seek missed");
      res.checksum += sqlite3_column_int64(q, 0) / 100;
      sqlite3_reset(q);
    }
  });
  sqlite3_finalize(q);

  sqlite3_prepare_v2(db, "SELECT v1 FROM income ORDER BY cpf", -1, &q, nullptr);
  if (!w.deletesOnly) res.scan = measure([&] {
    long long sum = 0, n = 0;
    while (sqlite3_step(q) == SQLITE_ROW) {
      sum += sqlite3_column_int64(q, 0);
      ++n;
    }
    if (size_t(n) != w.rows->size()) die("sqlite scan count");
    res.checksum += sum / 100;
  });
  sqlite3_finalize(q);

  sqlite3_prepare_v2(db, "DELETE FROM income WHERE cpf=?", -1, &q, nullptr);
  res.deleteOne = measure([&] {
    for (const auto& victim : w.victims) {
      sqlite3_bind_text(q, 1, victim.c_str(), int(victim.size()), SQLITE_STATIC);
      if (sqlite3_step(q) != SQLITE_DONE) die("sqlite delete");
      res.deleted += sqlite3_changes(db);
      sqlite3_reset(q);
    }
  });
  // closing checkpoints the whole log into the database file: work SQLite puts off, not counted
  sqlite3_finalize(q);
  sqlite3_close(db);
  return res;
}

// "median (min-max)" of one figure over the runs, per operation.
std::string spread(std::vector<double> v, double scale, const char* unit) {
  std::sort(v.begin(), v.end());
  char b[96];
  std::snprintf(b, sizeof b, "%.2f %s (%.2f-%.2f)", v[v.size() / 2] * scale, unit, v.front() * scale, v.back() * scale);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  bool deletesOnly = false;
  std::vector<size_t> sizes;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::stoi(argv[++i]));
    else if (a == "--deletes-only") deletesOnly = true;
    else sizes.push_back(std::stoul(a));
  }
  if (sizes.empty()) sizes = {100000, 1000000};
  const char* tmp = std::getenv("TMPDIR");
  const std::string dir = std::string(tmp ? tmp : "/tmp") + "/tx_store_bench_" + std::to_string(getpid());
  std::printf("durability: a change survives a kill of the process, not a power cut (ours: written, not synced;"
              " SQLite: WAL, synchronous=OFF, autocommit)\n");
  for (size_t n : sizes) {
    const auto rows = makeRows(n);
    std::mt19937 rng(9);
    std::vector<std::string> probes;
    for (size_t i = 0; i < 100000; ++i) probes.push_back(rows[rng() % rows.size()].cpf);
    using Engine = std::pair<std::string, std::function<Run(const Work&)>>;
    const std::vector<Engine> engines = {
        {"ours, shared", [&](const Work& w) { return runOurs(dir, w, tx::OpenMode::Shared); }},
        {"ours, exclusive", [&](const Work& w) { return runOurs(dir, w, tx::OpenMode::Exclusive); }},
        {"SQLite", [&](const Work& w) { return runSqlite(dir, w); }},
    };
    std::map<std::string, std::vector<Run>> all;
    for (int r = 0; r < runs; ++r) {
      Work w{&rows, &probes, {}, deletesOnly};
      for (size_t k = 0; w.victims.size() < 100 && k < n; ++k) {
        const std::string& cpf = rows[(n / 2 + size_t(r) * 7919 + k * 104729) % n].cpf;
        if (std::find(w.victims.begin(), w.victims.end(), cpf) == w.victims.end()) w.victims.push_back(cpf);
      }
      long long sum = -1, deleted = -1;
      for (const auto& [name, run] : engines) {
        Run got = run(w);
        if (sum >= 0 && (got.checksum != sum || got.deleted != deleted))
          die(name + " computed something else than the others: checksum or deleted count differ");
        sum = got.checksum, deleted = got.deleted;
        all[name].push_back(got);
      }
    }
    std::printf("\n%zu records, %d runs: wall | CPU, median (min-max)\n", n, runs);
    struct Step {
      const char* what;
      Sample Run::*field;
      double perOps;  // the operations the time is divided by
      const char* unit;
    };
    std::vector<Step> steps = {
        {"append one visible row, index on CPF", &Run::append, double(n), "us/row"},
        {"random seek by CPF (100000)", &Run::seek, double(probes.size()), "us/seek"},
        {"ordered scan reading a field", &Run::scan, double(n), "us/row"},
        {"delete one taxpayer (no pack), 100 in a row", &Run::deleteOne, 100, "ms"},
    };
    if (deletesOnly) steps.erase(steps.begin(), steps.begin() + 3);
    for (const auto& st : steps) {
      std::printf("  %s\n", st.what);
      const double scale = (std::string(st.unit) == "ms" ? 1e3 : 1e6) / st.perOps;
      for (const auto& [name, run] : engines) {
        std::vector<double> wall, cpu;
        for (const Run& r : all[name]) {
          wall.push_back((r.*st.field).wall);
          cpu.push_back((r.*st.field).cpu);
        }
        std::printf("    %-16s %-36s | %s\n", name.c_str(), spread(wall, scale, st.unit).c_str(),
                    spread(cpu, scale, st.unit).c_str());
      }
    }
  }
  std::filesystem::remove_all(dir);
  return 0;
}
