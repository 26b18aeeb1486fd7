// Test helper: a real child process with pipes to its standard input and output.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace tx::cattest {

class ChildProcess {
 public:
  // Starts argv[0] with the given arguments (no shell involved).
  explicit ChildProcess(const std::vector<std::string>& argv) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (posix_spawn(&pid_, args[0], &fa, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    close(out[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
  }
  ~ChildProcess() {
    closeInput();
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      wait();
    }
    if (fromChild_ >= 0) close(fromChild_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  // The next line the child writes ("" at its end).
  std::string readLine() {
    std::string line;
    char c;
    while (fromChild_ >= 0 && ::read(fromChild_, &c, 1) == 1) {
      if (c == '\n') return line;
      line += c;
    }
    return line;
  }
  // Everything the child writes until it ends.
  std::string readAll() {
    std::string all;
    char buf[4096];
    ssize_t n;
    while (fromChild_ >= 0 && (n = ::read(fromChild_, buf, sizeof buf)) > 0) all.append(buf, size_t(n));
    return all;
  }
  void write(const std::string& text) {
    if (toChild_ >= 0) (void)!::write(toChild_, text.data(), text.size());
  }
  void closeInput() {
    if (toChild_ >= 0) close(toChild_);
    toChild_ = -1;
  }
  // Waits for the end; the exit status, or -1.
  int wait() {
    if (pid_ <= 0) return -1;
    int st = 0;
    while (waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }

 private:
  pid_t pid_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
};

}  // namespace tx::cattest
