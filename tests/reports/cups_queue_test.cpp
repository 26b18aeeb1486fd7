// A CUPS queue on loopback: a private scheduler with a raw socket:// printer pointing at a
// listener of the test receives the print file byte for byte.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "run_program.h"
#include "tx/reports/print_files.h"
#include "tx/reports/printers.h"

namespace tx::reports {
namespace {

namespace fs = std::filesystem;

// A TCP listener on 127.0.0.1 that keeps what one connection sends.
struct Listener {
  int fd = -1, port = 0;
  Listener() {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), len) != 0 || listen(fd, 1) != 0) return;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  ~Listener() { close(fd); }
  // Waits up to `seconds` for a connection and reads it to its end.
  std::string receive(int seconds) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, seconds * 1000) != 1) return "(nada recebido)";
    int c = accept(fd, nullptr, nullptr);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(c, buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    close(c);
    return out;
  }
};

int freePort() {
  Listener l;
  return l.port;
}

TEST(CupsQueue, ARawQueueReceivesThePrintFileByteForByte) {
  if (!fs::exists("/usr/sbin/cupsd") || !fs::exists("/usr/lib/cups/backend/socket") || getuid() != 0)
    GTEST_SKIP() << "cupsd, its socket backend and root are needed (scripts/deps --test installs cups)";
  tx::testing::TempFolder dir;
  fs::permissions(dir.path, fs::perms(0755));
  for (const char* sub : {"etc", "spool", "tmp", "cache", "state", "log"}) fs::create_directories(dir.path / sub);
  fs::permissions(dir.path / "spool", fs::perms(0777));
  fs::permissions(dir.path / "tmp", fs::perms(01777));
  const int port = freePort();
  const std::string d = dir.path.string();
  std::ofstream(dir.path / "etc/cupsd.conf")
      << "Listen 127.0.0.1:" << port << "\nWebInterface No\nLogLevel warn\nDefaultAuthType None\n"
      << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
      << "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
  std::ofstream(dir.path / "etc/cups-files.conf")
      << "ServerRoot " << d << "/etc\nRequestRoot " << d << "/spool\nTempDir " << d << "/tmp\nCacheDir " << d
      << "/cache\nStateDir " << d << "/state\nErrorLog " << d << "/log/error_log\nAccessLog " << d
      << "/log/access_log\nPageLog " << d << "/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
      << "User lp\nGroup lp\nSystemGroup root\n";

  pid_t cupsd = fork();
  if (cupsd == 0) {
    execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", (d + "/etc/cupsd.conf").c_str(), "-s",
          (d + "/etc/cups-files.conf").c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const std::string server = "127.0.0.1:" + std::to_string(port);
  setenv("CUPS_SERVER", server.c_str(), 1);
  bool running = false;
  for (int i = 0; i < 100 && !running; ++i) {
    running = runExternal({"lpstat", "-r"}, true).output.find("is running") != std::string::npos;
    if (!running) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  Listener printer;
  ProgramRun added = runExternal({"lpadmin", "-p", "TXRAW", "-E", "-v",
                                  "socket://127.0.0.1:" + std::to_string(printer.port), "-m", "raw"},
                                 true);

  const std::string bytes = std::string("\x12NOME: JOS\x90\r\n\x0F") + std::string(132, '-') + "\r\n\f\r\x12" + "FIM\r\n";
  const std::string file = d + "/NAO-DOS.TXT";
  ASSERT_EQ(writePrivateFile(file, bytes), "");
  fs::permissions(file, fs::perms(0644));  // the scheduler's user reads the job it is given
  std::string received, error = "(não enviado)";
  bool raw = false;
  if (running && added.status == 0) {
    const auto queues = printerQueues();
    EXPECT_NE(std::find(queues.begin(), queues.end(), "TXRAW"), queues.end());
    raw = rawQueue("TXRAW");
    error = sendToQueue("TXRAW", file, "Decla-22-12345678909", raw);
    received = printer.receive(30);
  }
  unsetenv("CUPS_SERVER");
  kill(cupsd, SIGTERM);
  waitpid(cupsd, nullptr, 0);
  ASSERT_TRUE(running) << "o cupsd não respondeu";
  ASSERT_EQ(added.status, 0) << added.output;
  EXPECT_TRUE(raw);
  EXPECT_EQ(error, "");
  EXPECT_EQ(received, bytes);
}

}  // namespace
}  // namespace tx::reports
