// A fresh home for the real program: a temporary HOME with its XDG data folder, where the first
// start creates the program folder, and the environment that points the program there.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tx::shell::testing {

class ProgramHome : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tx-home-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    xdg = root + "/dados";
    std::filesystem::create_directories(xdg);
    prog = xdg + "/tx2022/";
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  // The program's environment; a TERM when given ("-u NAME" removes a variable).
  std::vector<std::string> env(const std::string& term = "") const {
    std::vector<std::string> e{"XDG_DATA_HOME=" + xdg, "HOME=" + root};
    if (!term.empty()) e.push_back("TERM=" + term);
    for (const char* unset : {"-u TERMINAL", "-u DTX2022", "-u TX_DATA_DIR"}) e.push_back(unset);
    return e;
  }

  std::string root, xdg, prog;  // the home, its data folder, the program folder of the first start
};

}  // namespace tx::shell::testing
