// A program on a pseudo-terminal of its own that the test can take away: starts it (no shell),
// reads what it draws, closes the terminal, and reaps the process.
#pragma once

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace tx::shell::testing {

class PtyRun {
 public:
  PtyRun() = default;
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;
  ~PtyRun() {
    closeTerminal();
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Starts argv in `cwd` on a new terminal of rows x cols; `env` holds "NAME=value" assignments
  // and "-u NAME" removals; with ignoreHangUp the program starts with the hang-up signal
  // ignored, as nohup and some remote launchers leave it.
  bool start(const std::vector<std::string>& argv, const std::string& cwd,
             const std::vector<std::string>& env, bool ignoreHangUp = false, int rows = 27,
             int cols = 80) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      for (const auto& e : env) {
        if (e.rfind("-u ", 0) == 0) {
          unsetenv(e.substr(3).c_str());
        } else {
          size_t eq = e.find('=');
          setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
      }
      if (chdir(cwd.c_str()) != 0) _exit(126);
      signal(SIGHUP, ignoreHangUp ? SIG_IGN : SIG_DFL);
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    return true;
  }

  // Reads what the program writes until `text` appears in it, or a generous limit passes.
  bool waitFor(const std::string& text, int seconds = 30) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (output_.find(text) != std::string::npos) return true;
      if (!readSome(200) && exited()) {
        while (readSome(100)) {
        }
        return output_.find(text) != std::string::npos;
      }
    }
    return false;
  }

  // Gives the terminal a new size, as a window that the operator (or the program's request)
  // resized; the program hears of it.
  void resize(int rows, int cols) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    if (master_ >= 0) ioctl(master_, TIOCSWINSZ, &ws);
  }

  // Takes the terminal away (what a closed window or a dropped connection does).
  void closeTerminal() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

  // Waits for the program to end; false when it is still running after the limit.
  bool ended(int seconds = 20) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (exited()) break;
      if (!readSome(100)) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // What the program wrote just before it ended is still in the terminal: read it all.
    if (exited()) {
      while (readSome(100)) {
      }
    }
    return exited();
  }

  // The exit status, or -1 when the program did not exit normally (killed by a signal).
  int status() const { return WIFEXITED(waitStatus_) ? WEXITSTATUS(waitStatus_) : -1; }
  bool killedBySignal() const { return reaped_ && WIFSIGNALED(waitStatus_); }
  pid_t pid() const { return pid_; }
  const std::string& output() const { return output_; }

 private:
  bool exited() {
    if (reaped_) return true;
    if (pid_ <= 0) return false;
    if (waitpid(pid_, &waitStatus_, WNOHANG) == pid_) reaped_ = true;
    return reaped_;
  }
  bool readSome(int ms) {
    if (master_ < 0) return false;
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0 || !(p.revents & POLLIN)) return false;
    char buf[4096];
    ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) return false;
    output_.append(buf, size_t(n));
    return true;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  int waitStatus_ = 0;
  bool reaped_ = false;
  std::string output_;
};

}  // namespace tx::shell::testing
