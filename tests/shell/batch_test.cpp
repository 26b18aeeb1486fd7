// The batch subcommands run as an office's script runs them: the real binary on real folders.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

struct Folder {
  fs::path path;
  Folder() {
    char tmpl[] = "/tmp/tx-batch-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~Folder() { fs::remove_all(path); }
};

struct Outcome {
  int status;
  std::string out;
};

// Runs tx2022 with `args` (no shell: arguments are passed as they are).
Outcome tx(std::vector<std::string> args) {
  int pipefd[2];
  if (pipe(pipefd) != 0) return {-1, ""};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipefd[1], 1);
    dup2(pipefd[1], 2);
    close(pipefd[0]);
    std::vector<char*> argv{const_cast<char*>(TX2022_BINARY)};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(TX2022_BINARY, argv.data());
    _exit(127);
  }
  close(pipefd[1]);
  std::string out;
  std::array<char, 4096> buf;
  ssize_t n;
  while ((n = read(pipefd[0], buf.data(), buf.size())) > 0) out.append(buf.data(), n);
  close(pipefd[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}

void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

TEST(Batch, LoadThenDumpGivesTheReturnBack) {
  Folder program, data;
  const std::string doc =
      R"({"format":"tx2022-return/1","CPF":"12345678909","tables":{"IMP09":[{"NOMECONTR":"JOSÉ DA SILVA"}],)"
      R"("IMP02":[{"I1_1":"1","I1_2":"EMPRESA LTDA","I1_9":"85000.00"},{"I1_1":"1","I1_9":1234567.89}],)"
      R"("IMP04":[{"I7_0":10,"I7_2":"APARTAMENTO","I7_4":350000.00}]}})";
  write(data.path / "in.json", doc);
  std::vector<std::string> where{"--program-dir", program.path, "--data-dir", data.path};

  auto load = [&](const std::string& file) {
    std::vector<std::string> a{"load", file};
    a.insert(a.end(), where.begin(), where.end());
    return tx(a);
  };
  Outcome r = load(data.path / "in.json");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("OK 12345678909"), std::string::npos) << r.out;

  std::vector<std::string> d{"dump", "12345678909"};
  d.insert(d.end(), where.begin(), where.end());
  Outcome dumped = tx(d);
  ASSERT_EQ(dumped.status, 0) << dumped.out;
  EXPECT_NE(dumped.out.find("\"NOMECONTR\":\"JOSÉ DA SILVA\""), std::string::npos) << dumped.out;
  EXPECT_NE(dumped.out.find("\"I1_9\":1234567.89"), std::string::npos) << dumped.out;

  // Loading the dump replaces the return with itself: the same dump again, no duplicates.
  write(data.path / "again.json", dumped.out);
  ASSERT_EQ(load(data.path / "again.json").status, 0);
  EXPECT_EQ(tx(d).out, dumped.out);
}

TEST(Batch, BadValueIsNamedAndThatReturnIsNotWritten) {
  Folder program, data;
  write(data.path / "in.jsonl",
        R"({"format":"tx2022-return/1","CPF":"11111111111","tables":{"IMP09":[{"NOMECONTR":"A"}]}})"
        "\n"
        R"({"format":"tx2022-return/1","CPF":"22222222222","tables":{"IMP02":[{"I1_9":"12,50"}]}})"
        "\n");
  std::vector<std::string> where{"--program-dir", program.path, "--data-dir", data.path};
  std::vector<std::string> a{"load", (data.path / "in.jsonl").string()};
  a.insert(a.end(), where.begin(), where.end());
  Outcome r = tx(a);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("OK 11111111111"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ERRO 22222222222"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("I1_9"), std::string::npos) << r.out;

  std::vector<std::string> d{"dump", "22222222222"};
  d.insert(d.end(), where.begin(), where.end());
  EXPECT_EQ(tx(d).status, 1);
}

}  // namespace
