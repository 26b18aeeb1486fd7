// Test fixture of the interactive program: temporary program and data folders, a headless screen,
// a fixed date, and dbfread (the system's python) to read tables back.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "run_program.h"
#include "tx/screen/screen.h"
#include "tx/screen/windows.h"
#include "tx/shell/program.h"
#include "tx/store/catalogue.h"
#include "tx/store/code_lists.h"

namespace tx::shell::testing {

namespace fs = std::filesystem;

// Runs a program with arguments (no shell) and gives its standard output.
inline std::string runCapture(const std::vector<std::string>& argv) { return tx::testing::runProgram(argv).out; }

// The records of a table as dbfread reads them: [{field: text}], blanks trimmed.
inline nlohmann::json dbfRecords(const std::string& path) {
  static const char* script = R"(
import json, sys
from dbfread import DBF
t = DBF(sys.argv[1], raw=True, encoding='cp850')
print(json.dumps([{k: v.decode('cp850').strip() for k, v in r.items()} for r in t]))
)";
  std::string out = runCapture({"/usr/bin/python3", "-c", script, path});
  auto j = nlohmann::json::parse(out, nullptr, false);
  return j.is_discarded() ? nlohmann::json::array() : j;
}

// The CONFIG record of a terminal as dbfread reads it.
inline nlohmann::json configOf(const std::string& programFolder, const std::string& terminal) {
  for (const auto& r : dbfRecords(programFolder + "CONFIG.DBF"))
    if (r.value("NRO_TERM", "") == terminal) return r;
  return nlohmann::json();
}

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tx-shell-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    prog = root + "/Programa TX/";
    data = root + "/Clientes Dois/";
    fs::create_directories(prog);
    fs::create_directories(data);
    resetProgramState();
    ProgramState& s = programState();
    s.NUSU = "07";
    s.ARQDEF = prog;
    s.LOCARQ = data;
    s.ROTADOANO = data.substr(0, data.size() - 1);
    s.LOCTRAB = prog;
    s.NOMEAG = "MARIA";
    clockNow = std::make_shared<FixedClock>(*Date::ymd(2022, 3, 15), 9 * 3600);
    setClock(clockNow);
    session = std::make_unique<screen::ScreenSession>(drv);
  }

  void TearDown() override {
    workAreas().closeAll();
    session.reset();
    setClock(std::make_shared<SystemClock>());
    unsetenv("DTX2022");
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // CONFIG open in area 42 with the terminal's record, as start-up leaves it.
  void openConfig() {
    ASSERT_TRUE(CONFIGURA("07"));
  }

  static bool shows(const screen::Surface& sf, const std::string& text) {
    for (int r = screen::kMenuRow; r <= screen::kStatusRow; ++r)
      if (sf.rowText(r).find(text) != std::string::npos) return true;
    return false;
  }
  // How many of the pictures shown at a wait for a key contain the text.
  int shotsShowing(const std::string& text) const {
    int n = 0;
    for (const auto& s : drv.shots) n += shows(s, text) ? 1 : 0;
    return n;
  }
  bool everShown(const std::string& text) const { return shotsShowing(text) > 0; }

  std::string root, prog, data;
  std::shared_ptr<FixedClock> clockNow;
  screen::HeadlessDriver drv;
  std::unique_ptr<screen::ScreenSession> session;
};

}  // namespace tx::shell::testing
