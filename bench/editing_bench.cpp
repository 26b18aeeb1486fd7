// Opening and final-saving one return in data folders of growing size, and the wait another
// terminal sees while a save holds the tables.
//
//   build/bench/editing_bench TX2022_BINARY [sizes...] [--runs N]
//   (default sizes 500 5000 20000, 7 runs; folders under $TMPDIR or /tmp/tx-editing-bench,
//   generated once with `tx2022 load` and kept for the next run)
//
// Every return has 20 assets, 10 income rows and 10 payments. Each run opens a random taxpayer
// (INIC_VAR: the return tables held while it is read, the work copies filled, the full
// computation), adds an asset to its work copy and saves it (SALVATUDO final: the whole save,
// synced). Meanwhile a second process (another terminal) opens the asset table shared over and
// over; the longest time it could not open it is the wait a save causes.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tx/entry/return_editing.h"
#include "tx/store/catalogue.h"
#include "tx/store/operator.h"

namespace fs = std::filesystem;
using namespace tx;

namespace {

double cpuNow() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}
double wallNow() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

void die(const std::string& m) {
  std::fprintf(stderr, "%s\n", m.c_str());
  std::exit(1);
}

std::string cpfOf(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "%011lld", 10000000000LL + (long long)i * 7919);
  return b;
}

// One return of the benchmark as a line of the batch format.
std::string returnLine(int i) {
  std::string s = R"({"format":"tx2022-return/1","CPF":")" + cpfOf(i) + R"(","tables":{"IMP09":[{"NOMECONTR":"CONTRIBUINTE )" +
                  std::to_string(i) + R"("}],"IMP02":[)";
  for (int k = 1; k <= 10; ++k)
    s += std::string(k > 1 ? "," : "") + R"({"I1_1":"J","I1_11":"S","I1_2":"EMPRESA )" + std::to_string(k) +
         R"(","I1_3":"11.222.333/0001-81","I1_4":)" + std::to_string(10000 + k) + R"(,"I1_5":)" + std::to_string(500 + k) + "}";
  s += R"(],"IMP04":[)";
  for (int k = 1; k <= 20; ++k)
    s += std::string(k > 1 ? "," : "") + R"({"I7_0":)" + std::to_string(k * 10) + R"(,"I7_1":)" + std::to_string(k) +
         R"(,"I7_2":"BEM NUMERO )" + std::to_string(k) + R"( DESCRITO","I7_3":1000,"I7_4":)" + std::to_string(2000 + k) +
         R"(,"GRPO":"01","CODB":"11"})";
  s += R"(],"IMP06":[)";
  for (int k = 1; k <= 10; ++k)
    s += std::string(k > 1 ? "," : "") + R"({"I6_1":"MEDICO )" + std::to_string(k) + R"(","I6_3":10,"I6_4":)" +
         std::to_string(100 + k) + "}";
  return s + "]}}";
}

// The folder of `size` returns, generated with the program's batch load when missing.
void prepare(const std::string& binary, const std::string& base, int size) {
  const std::string marker = base + "ready";
  if (fs::exists(marker)) return;
  fs::remove_all(base);
  fs::create_directories(base + "prog");
  fs::create_directories(base + "data");
  fs::create_directories(base + "work");
  const std::string file = base + "returns.jsonl";
  {
    std::ofstream out(file);
    for (int i = 0; i < size; ++i) out << returnLine(i) << "\n";
  }
  std::fprintf(stderr, "gerando %d declarações com tx2022 load...\n", size);
  double w = wallNow();
  pid_t pid = fork();
  if (pid == 0) {
    int devnull = ::open("/dev/null", 1);
    dup2(devnull, 1);
    execl(binary.c_str(), binary.c_str(), "load", file.c_str(), "--program-dir", (base + "prog").c_str(), "--data-dir",
          (base + "data").c_str(), "--terminal", "01", (char*)nullptr);
    _exit(127);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) die("tx2022 load falhou");
  std::fprintf(stderr, "  %.1f s\n", wallNow() - w);
  fs::remove(file);
  std::ofstream(marker) << "ok\n";
}

struct Stats {
  double median, min, max;
};
Stats stats(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.front(), v.back()};
}

// Another terminal: opens the asset table shared in a loop until killed; writes to `fd` the
// longest time (µs) it went without opening it, whenever that grows.
[[noreturn]] void otherTerminal(const std::string& table, int fd) {
  long worst = 0;
  double since = wallNow();
  for (;;) {
    Status st;
    auto t = Table::open(table, OpenMode::Shared, &st);
    double now = wallNow();
    if (t) {
      long waited = long((now - since) * 1e6);
      if (waited > worst) {
        worst = waited;
        (void)!write(fd, &worst, sizeof worst);
      }
      t.reset();
      since = wallNow();
    }
    usleep(200);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) die("uso: editing_bench TX2022_BINARY [tamanhos...] [--runs N]");
  const std::string binary = fs::absolute(argv[1]).string();
  std::vector<int> sizes;
  int runs = 7;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = std::atoi(argv[++i]);
    else sizes.push_back(std::atoi(argv[i]));
  }
  if (sizes.empty()) sizes = {500, 5000, 20000};
  const char* tmp = getenv("TMPDIR");
  const std::string root = std::string(tmp && *tmp ? tmp : "/tmp") + "/tx-editing-bench/";

  RecordingOperator quiet;
  setOperator(&quiet);
  std::printf("%-8s %-28s %-28s %-14s\n", "returns", "open ms (median min-max)", "final save ms (median min-max)",
              "other terminal waited ms (max)");
  std::mt19937 rng(7);
  double firstOpen = 0, firstSave = 0, lastOpen = 0, lastSave = 0;
  for (int size : sizes) {
    const std::string base = root + std::to_string(size) + "/";
    prepare(binary, base, size);
    StoreContext& c = storeContext();
    c = StoreContext{};
    c.ARQDEF = base + "prog/";
    c.LOCARQ = base + "data/";
    c.LOCTRAB = base + "work/";
    c.NUSU = "02";
    int pipeFd[2];
    if (pipe(pipeFd) != 0) die("pipe");
    pid_t other = fork();
    if (other == 0) {
      close(pipeFd[0]);
      otherTerminal(catalogueEntry(4)->path() + ".DBF", pipeFd[1]);
    }
    close(pipeFd[1]);
    std::vector<double> openMs, saveMs, openCpu, saveCpu;
    for (int r = 0; r < runs; ++r) {
      const std::string cpf = cpfOf(int(rng() % unsigned(size)));
      entry::OpenReturn ret;
      double w = wallNow(), cpu = cpuNow();
      if (Status s = entry::INIC_VAR(cpf, false, false, ret, {}); !s) die("abertura: " + s.message);
      openMs.push_back((wallNow() - w) * 1000);
      openCpu.push_back((cpuNow() - cpu) * 1000);
      Table* assets = workAreas().table(entry::workArea(4));
      Status a = assets->tryAppend();
      if (a) a = assets->put("CPF", Value(cpf));
      if (a) a = assets->put("I7_0", Value(Decimal(15)));
      if (a) a = assets->put("I7_2", Value(std::string("BEM DA MEDIDA")));
      if (a) a = assets->unlock();
      if (!a) die(a.message);
      entry::SaveSettings settings;
      w = wallNow();
      cpu = cpuNow();
      if (Status s = entry::SALVATUDO(ret, true, settings); !s) die("gravação: " + s.message);
      saveMs.push_back((wallNow() - w) * 1000);
      saveCpu.push_back((cpuNow() - cpu) * 1000);
    }
    usleep(20000);
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
    long worst = 0, v = 0;
    while (read(pipeFd[0], &v, sizeof v) == sizeof v) worst = std::max(worst, v);
    close(pipeFd[0]);
    Stats o = stats(openMs), s = stats(saveMs), oc = stats(openCpu), sc = stats(saveCpu);
    std::printf("%-8d %6.1f (%5.1f-%6.1f) cpu %5.1f  %6.1f (%5.1f-%6.1f) cpu %5.1f  %8.1f\n", size, o.median, o.min,
                o.max, oc.median, s.median, s.min, s.max, sc.median, double(worst) / 1000);
    if (firstOpen == 0) {
      firstOpen = o.median;
      firstSave = s.median;
    }
    lastOpen = o.median;
    lastSave = s.median;
    workAreas().closeAll();
  }
  if (sizes.size() > 1)
    std::printf("growth from %d to %d returns: open x%.2f, final save x%.2f\n", sizes.front(), sizes.back(),
                lastOpen / firstOpen, lastSave / firstSave);
  return 0;
}
