// An import while another terminal (a real process) holds one of the taxpayer's tables: the
// save waits its time, the import is reported as failed naming the table, and not a byte of
// the data folder changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "child_process.h"
#include "recording_operator.h"
#include "run_program.h"
#include "tx/exchange/import_return.h"
#include "tx/store/catalogue.h"

namespace tx::exchange::test {
namespace {

namespace fs = std::filesystem;
using tx::testing::TempFolder;

// The names of the files that differ between two snapshots (added, removed or changed).
std::vector<std::string> changed(const std::map<std::string, std::string>& a,
                                 const std::map<std::string, std::string>& b) {
  std::vector<std::string> out;
  for (const auto& [name, bytes] : a)
    if (!b.count(name) || b.at(name) != bytes) out.push_back(fs::path(name).filename().string());
  for (const auto& [name, bytes] : b)
    if (!a.count(name)) out.push_back(fs::path(name).filename().string());
  return out;
}

std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) {
      std::ifstream in(e.path(), std::ios::binary);
      out[e.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  return out;
}

// The table file of the data folder whose name starts with `stem` ("IMP09" -> IMP0922.DBF).
std::string tableFile(const fs::path& data, const std::string& stem) {
  for (const auto& e : fs::directory_iterator(data)) {
    const std::string n = e.path().filename().string();
    if (n.rfind(stem, 0) == 0 && n.size() > 4 && n.substr(n.size() - 4) == ".DBF") return e.path().string();
  }
  return {};
}

TEST(ImportLock, ATableHeldByAnotherTerminalFailsTheImportAndChangesNothing) {
  TempFolder program("tx-prog"), data("tx-data"), files("tx-irpf"), work("tx-work");
  // The folders and the taxpayer's return, made by the program itself.
  const fs::path json = files.path / "in.json";
  std::ofstream(json) << R"({"format":"tx2022-return/1","CPF":"52998224725","tables":{"IMP09":[{"NOMECONTR":"ANTIGA"}]}})";
  auto run = [&](std::vector<std::string> args) {
    args.insert(args.begin(), TX2022_BINARY);
    args.insert(args.end(), {"--program-dir", program.path.string(), "--data-dir", data.path.string()});
    return tx::testing::runProgram(args);
  };
  ASSERT_EQ(run({"load", json.string()}).status, 0);
  tx::testing::ProgramRun w =
      tx::testing::runProgram({"python3", TX_DECLARATION_WRITER, files.path.string(), "full"});
  ASSERT_EQ(w.status, 0) << w.out;
  const std::string dec = w.out.substr(0, w.out.find('\n'));
  std::string rec;
  for (const auto& e : fs::directory_iterator(files.path))
    if (e.path().extension() == ".rec") rec = e.path().string();
  ASSERT_FALSE(rec.empty());

  StoreContext& c = storeContext();
  c = StoreContext{};
  c.ARQDEF = program.path.string() + "/";
  c.LOCARQ = data.path.string() + "/";
  c.LOCTRAB = work.path.string() + "/";
  c.NUSU = "05";
  RecordingOperator op;
  op.realPause = false;  // the save's wait is counted, not slept
  setOperator(&op);

  for (const char* table : {"IMP09", "IMP02"}) {
    const std::string held = tableFile(data.path, table);
    ASSERT_FALSE(held.empty()) << table;
    cattest::ChildProcess other({TX_STORE_PROBE, "lock-table", held});
    ASSERT_EQ(other.readLine(), "locked");
    const auto before = snapshot(data.path);
    struct Case {
      std::string path;
      ImportMode mode;
    };
    for (const Case& k : {Case{dec, ImportMode::Full}, Case{dec, ImportMode::Receipts}, Case{rec, ImportMode::Full}}) {
      SCOPED_TRACE(std::string(table) + " " + k.path);
      op.pausedMs = 0;
      FileImport r = importFile(k.path, k.mode, ImportHelpers{}, tx::clock(), true);
      EXPECT_FALSE(r.ok);
      EXPECT_NE(r.error.find(std::string(table) + "22"), std::string::npos) << r.error;
      EXPECT_GT(op.pausedMs, 0);
      workAreas().closeAll();
      EXPECT_EQ(changed(before, snapshot(data.path)), std::vector<std::string>{});
    }
    other.closeInput();
    EXPECT_EQ(other.wait(), 0);
  }
  // With the tables free again the same import goes through.
  FileImport r = importFile(dec, ImportMode::Full, ImportHelpers{}, tx::clock(), true);
  EXPECT_TRUE(r.ok) << r.error;
  workAreas().closeAll();
  static RecordingOperator idle;
  setOperator(&idle);
}

}  // namespace
}  // namespace tx::exchange::test
