// A private tmux server for end-to-end tests: starts a command in a pane (80x27 unless told),
// waits for texts, sends keys, resizes, and always kills its server.
#pragma once

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "shell_fixture.h"

namespace tx::shell::testing {

class TmuxSession {
 public:
  TmuxSession() {
    static int counter = 0;
    socket_ = "tx2022-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    char tmpl[] = "/tmp/tx-tmux-XXXXXX";
    if (mkdtemp(tmpl)) dir_ = tmpl;
  }
  ~TmuxSession() {
    tmux({"kill-server"});
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Starts `argv` (run directly, no shell) in a new session named `name`, in `cwd`, with the
  // environment assignments `env` ("NAME=value"); "-u NAME" entries remove a variable.
  void start(const std::string& name, const std::string& cwd, const std::vector<std::string>& env,
             const std::vector<std::string>& argv, int cols = 80, int rows = 27) {
    if (!serverUp_) {
      // A idle session keeps the server up; ended panes stay so their status can be read.
      tmux({"new-session", "-d", "-s", "keeper", "-x", "80", "-y", "27", "/bin/sleep", "3600"});
      tmux({"set-option", "-g", "remain-on-exit", "on"});
      serverUp_ = true;
    }
    std::vector<std::string> a = {"new-session", "-d", "-s", name, "-x", std::to_string(cols), "-y",
                                  std::to_string(rows), "-c", cwd, "/usr/bin/env"};
    for (const auto& e : env)
      if (e.rfind("-u ", 0) == 0) {
        a.push_back("-u");
        a.push_back(e.substr(3));
      }
    for (const auto& e : env)
      if (e.rfind("-u ", 0) != 0) a.push_back(e);
    a.push_back("TERM=xterm-256color");
    a.push_back("TX_TEST_STATUS_FILE=" + statusFile(name));
    // The program gets its arguments untouched; the shell only records how it ended.
    a.push_back("/bin/sh");
    a.push_back("-c");
    a.push_back("\"$0\" \"$@\"; echo $? > \"$TX_TEST_STATUS_FILE\"");
    for (const auto& x : argv) a.push_back(x);
    tmux(a);
  }

  // Gives the session's window a new size (what dragging the terminal's border does).
  void resize(const std::string& name, int cols, int rows) {
    tmux({"resize-window", "-t", name, "-x", std::to_string(cols), "-y", std::to_string(rows)});
  }

  std::string panes() { return tmux({"list-panes", "-a", "-F", "#{session_name} #{pane_dead} #{pane_dead_status}"}); }
  std::string capture(const std::string& name) { return tmux({"capture-pane", "-p", "-t", name}); }

  // Polls the pane until `text` shows, or a generous limit passes.
  bool waitFor(const std::string& name, const std::string& text, int seconds = 30) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (capture(name).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }

  // Whether the program in the pane ended, and its exit status.
  bool ended(const std::string& name, int* status, int seconds = 30) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      std::ifstream in(statusFile(name));
      int code = -1;
      if (in >> code) {
        if (status) *status = code;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }

  void send(const std::string& name, const std::vector<std::string>& keys) {
    std::vector<std::string> a = {"send-keys", "-t", name};
    for (const auto& k : keys) a.push_back(k);
    tmux(a);
  }

 private:
  std::string tmux(std::vector<std::string> args) {
    std::vector<std::string> argv = {"/usr/bin/tmux", "-L", socket_, "-f", "/dev/null"};
    for (auto& x : args) argv.push_back(std::move(x));
    return runCapture(argv);
  }
  std::string statusFile(const std::string& name) const { return dir_ + "/" + name + ".status"; }
  std::string socket_;
  std::string dir_;  // the exit status of each session's program
  bool serverUp_ = false;
};

}  // namespace tx::shell::testing
