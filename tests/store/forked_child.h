// Test helper: a forked copy of the test process running a body, stepped through two pipes.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

namespace tx::testing {

// A forked process running `body`, talking to the test through two pipes, one byte a step.
class Child {
 public:
  explicit Child(std::function<void(Child&)> body) {
    int a[2], b[2];
    if (pipe(a) != 0 || pipe(b) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      close(a[1]);
      close(b[0]);
      in_ = a[0];
      out_ = b[1];
      body(*this);
      _exit(0);
    }
    close(a[0]);
    close(b[1]);
    out_ = a[1];
    in_ = b[0];
  }
  ~Child() {
    if (pid_ > 0) {
      close(out_);
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  void send(char c) { (void)!write(out_, &c, 1); }
  char receive() {
    char c = 0;
    if (read(in_, &c, 1) != 1) return 0;
    return c;
  }
  // Child side: report a result ('y' / 'n') or a step done ('.').
  void say(bool ok) { send(ok ? 'y' : 'n'); }
  int wait() {
    int st = 0;
    waitpid(pid_, &st, 0);
    pid_ = -1;
    return st;
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
};

}  // namespace tx::testing
