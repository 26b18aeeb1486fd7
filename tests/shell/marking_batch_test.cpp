// tx2022 mark as a script runs it: the real binary, the marks read back by dbfread, and the
// marked returns the ones the bulk commands take.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;
using Folder = tx::testing::TempFolder;

struct Office {
  Folder program, data;
  tx::testing::ProgramRun with(std::vector<std::string> args, bool merge = false) const {
    args.insert(args.begin(), TX2022_BINARY);
    args.insert(args.end(), {"--program-dir", program.path.string(), "--data-dir", data.path.string()});
    return tx::testing::runProgram(args, merge);
  }
  std::map<std::string, std::string> marks() const {
    static const char* script = R"(
import json, sys
from dbfread import DBF
print(json.dumps({r['CPF'].strip(): r['IMPRE'].strip() for r in DBF(sys.argv[1], encoding='cp850')}))
)";
    auto run = tx::testing::runProgram({"/usr/bin/python3", "-c", script, (data.path / "IMP0922.DBF").string()});
    auto j = nlohmann::json::parse(run.out, nullptr, false);
    return j.is_discarded() ? std::map<std::string, std::string>{} : j.get<std::map<std::string, std::string>>();
  }
};

TEST(MarkBatch, MarksAreSetCheckedAndListedInRegisterOrder) {
  Office o;
  const fs::path in = o.data.path / "in.json";
  std::ofstream(in) << R"([{"format":"tx2022-return/1","CPF":"52998224725","tables":{"IMP09":[{"NOMECONTR":"ANA"}]}},)"
                       R"({"format":"tx2022-return/1","CPF":"11144477735","tables":{"IMP09":[{"NOMECONTR":"BIA"}]}},)"
                       R"({"format":"tx2022-return/1","CPF":"39053344705","tables":{"IMP09":[{"NOMECONTR":"CAIO"}]}}])";
  ASSERT_EQ(o.with({"load", in.string()}).status, 0);
  struct Step {
    std::vector<std::string> args;
    int status;
    const char* listed;
    std::map<std::string, std::string> marks;
  } steps[] = {
      {{"mark", "--all"}, 0, R"({"marked":["11144477735","39053344705","52998224725"]})",
       {{"11144477735", "S"}, {"39053344705", "S"}, {"52998224725", "S"}}},
      {{"mark", "--off", "52998224725", "11144477735"}, 0, R"({"marked":["39053344705"]})",
       {{"11144477735", "N"}, {"39053344705", "S"}, {"52998224725", "N"}}},
      // a CPF not in the register: nothing changes
      {{"mark", "52998224725", "12345678909"}, 1, "", {{"11144477735", "N"}, {"39053344705", "S"}, {"52998224725", "N"}}},
      {{"mark"}, 0, R"({"marked":["39053344705"]})", {{"11144477735", "N"}, {"39053344705", "S"}, {"52998224725", "N"}}},
      {{"mark", "--off", "--all"}, 0, R"({"marked":[]})",
       {{"11144477735", "N"}, {"39053344705", "N"}, {"52998224725", "N"}}},
  };
  for (const auto& s : steps) {
    auto r = o.with(s.args, s.status != 0);
    EXPECT_EQ(r.status, s.status) << s.args.size() << r.out;
    if (s.status == 0)
      EXPECT_EQ(r.out, std::string(s.listed) + "\n");
    else
      EXPECT_NE(r.out.find("CPF 12345678909 não está cadastrado"), std::string::npos) << r.out;
    EXPECT_EQ(o.marks(), s.marks);
  }
}

}  // namespace
