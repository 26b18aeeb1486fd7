// A private tmux server for end-to-end tests: starts a command in an 80x27 pane, waits for texts,
// sends keys, and always kills its server.
#pragma once

#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "shell_fixture.h"

namespace tx::shell::testing {

class TmuxSession {
 public:
  // What tmux writes in a pane whose program ended (remain-on-exit).
  static constexpr const char* kEnded = "Pane is dead (status ";
  TmuxSession() {
    static int counter = 0;
    socket_ = "tx2022-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
  }
  ~TmuxSession() { tmux({"kill-server"}); }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Starts `argv` (run directly, no shell) in a new session named `name`, in `cwd`, with the
  // environment assignments `env` ("NAME=value"); "-u NAME" entries remove a variable.
  void start(const std::string& name, const std::string& cwd, const std::vector<std::string>& env,
             const std::vector<std::string>& argv) {
    if (!serverUp_) {
      // A idle session keeps the server up; ended panes stay so their status can be read.
      tmux({"new-session", "-d", "-s", "keeper", "-x", "80", "-y", "27", "/bin/sleep", "3600"});
      tmux({"set-option", "-g", "remain-on-exit", "on"});
      serverUp_ = true;
    }
    std::vector<std::string> a = {"new-session", "-d", "-s", name, "-x", "80", "-y", "27", "-c", cwd,
                                  "/usr/bin/env"};
    for (const auto& e : env)
      if (e.rfind("-u ", 0) == 0) {
        a.push_back("-u");
        a.push_back(e.substr(3));
      }
    for (const auto& e : env)
      if (e.rfind("-u ", 0) != 0) a.push_back(e);
    a.push_back("TERM=xterm-256color");
    for (const auto& x : argv) a.push_back(x);
    tmux(a);
  }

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
      std::string out = capture(name);
      if (auto p = out.find(kEnded); p != std::string::npos) {
        if (status) *status = std::atoi(out.c_str() + p + std::string(kEnded).size());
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
  std::string socket_;
  bool serverUp_ = false;
};

}  // namespace tx::shell::testing
