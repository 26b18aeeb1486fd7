// CUPS queues through lpstat/lp and the one runner of outside programs (argument vectors).
#include "tx/reports/printers.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <sstream>

extern char** environ;

namespace tx::reports {

ProgramRun runExternal(const std::vector<std::string>& argv, bool captureOutput) {
  ProgramRun r;
  if (argv.empty() || argv[0].empty()) return r;
  int fds[2] = {-1, -1};
  if (captureOutput && pipe2(fds, O_CLOEXEC) != 0) return r;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (captureOutput) posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (captureOutput) close(fds[1]);
  if (rc != 0) {
    if (captureOutput) close(fds[0]);
    return r;
  }
  r.started = true;
  if (captureOutput) {
    std::array<char, 4096> buf;
    ssize_t n;
    while ((n = read(fds[0], buf.data(), buf.size())) != 0) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      r.output.append(buf.data(), size_t(n));
    }
    close(fds[0]);
  }
  int st = 0;
  while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

std::vector<std::string> printerQueues() {
  ProgramRun r = runExternal({"lpstat", "-e"}, true);
  std::vector<std::string> out;
  if (r.status != 0) return out;
  std::istringstream in(r.output);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(line);
  return out;
}

std::string defaultPrinter() {
  ProgramRun r = runExternal({"lpstat", "-d"}, true);
  // "system default destination: QUEUE"
  size_t colon = r.output.find(": ");
  if (r.status != 0 || colon == std::string::npos) return {};
  std::string q = r.output.substr(colon + 2);
  while (!q.empty() && (q.back() == '\n' || q.back() == ' ')) q.pop_back();
  return q;
}

bool rawQueue(const std::string& queue) {
  ProgramRun r = runExternal({"lpoptions", "-p", queue}, true);
  if (r.status != 0) return false;
  return r.output.find("printer-make-and-model='Local Raw Printer'") != std::string::npos ||
         r.output.find("printer-make-and-model=Raw") != std::string::npos ||
         r.output.find("Epson") != std::string::npos || r.output.find("ESC/P") != std::string::npos;
}

std::string sendToQueue(const std::string& queue, const std::string& file, const std::string& title, bool raw) {
  std::vector<std::string> argv{"lp", "-d", queue, "-t", title.empty() ? "TX2022" : title};
  if (raw) argv.insert(argv.end(), {"-o", "raw"});
  argv.push_back("--");
  argv.push_back(file);
  ProgramRun r = runExternal(argv);
  if (!r.started) return "Não foi possível executar o programa lp";
  if (r.status != 0) return "ATENÇÃO !!! Não foi possível iniciar a impressão";
  return {};
}

namespace {
std::vector<std::string> words(const char* text) {
  std::vector<std::string> out;
  std::istringstream in(text ? text : "");
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}
}  // namespace

std::vector<std::string> pdfViewer(const std::string& pdf) {
  std::vector<std::string> argv = words(std::getenv("TX_PDF_VIEWER"));
  if (argv.empty()) argv.push_back("xdg-open");
  argv.push_back(pdf);
  return argv;
}

std::vector<std::string> textEditor(const std::string& file) {
  std::vector<std::string> argv = words(std::getenv("VISUAL"));
  if (argv.empty()) argv = words(std::getenv("EDITOR"));
  if (argv.empty()) argv.push_back("vi");
  argv.push_back(file);
  return argv;
}

}  // namespace tx::reports
