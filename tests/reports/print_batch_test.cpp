// tx2022 print as an office's script runs it: the print file, the PDF through pdftotext and
// pdffonts, the files' modes, the failures.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "run_program.h"
#include "tx/reports/page_render.h"
#include "tx/reports/print_files.h"

namespace tx::reports {
namespace {

namespace fs = std::filesystem;
using tx::testing::ProgramRun;
using tx::testing::runProgram;
using tx::testing::TempFolder;

struct Office {
  TempFolder program, data;
  ProgramRun run(std::vector<std::string> args) const {
    args.insert(args.begin(), TX2022_BINARY);
    args.insert(args.end(), {"--program-dir", program.path.string(), "--data-dir", data.path.string()});
    return runProgram(args, true);
  }
  void load(const std::string& json) const {
    const fs::path f = data.path / "in.json";
    std::ofstream(f) << json;
    ProgramRun r = run({"load", f.string()});
    ASSERT_EQ(r.status, 0) << r.out;
  }
};

const char* RETURN_JSON =
    R"({"format":"tx2022-return/1","CPF":"12345678909","tables":{)"
    R"("IMP09":[{"NOMECONTR":"JOSÉ DA SILVA","USAPADRAO":"N","SENACESSO":"SenhaSecreta1","UF":"SP"}],)"
    R"("IMP02":[{"I1_1":"J","I1_2":"EMPRESA LTDA","I1_3":"11222333000181","I1_4":85000.00,"I1_5":9000.00}],)"
    R"("IMP03":[{"NOMEDEPEN":"MARIA DA SILVA","CODIDEPEN":21,"CPFDEPEN":"11144477735"}],)"
    R"("IMP04":[{"I7_0":1,"I7_1":1,"I7_2":"APARTAMENTO","I7_3":300000.00,"I7_4":300000.00,"GRPO":"01","CODB":"11"}],)"
    R"("IMP06":[{"I6_1":"HOSPITAL","I6_3":10,"I6_4":1200.50}]}})";

// Lines of a text with runs of blanks made one and blank lines left out.
std::vector<std::string> words(const std::string& page) {
  std::vector<std::string> out;
  std::istringstream in(page);
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string joined, word;
    while (w >> word) joined += (joined.empty() ? "" : " ") + word;
    if (!joined.empty()) out.push_back(joined);
  }
  return out;
}

TEST(PrintBatch, PrintFileAndPdfOfAReturnHoldTheSameTextPageByPage) {
  Office o;
  o.load(RETURN_JSON);
  const std::string txt = (o.data.path / "out.txt").string(), pdf = (o.data.path / "out.pdf").string();
  ProgramRun r = o.run({"print", "12345678909", "--what", "1", "--txt", txt, "--pdf", pdf});
  ASSERT_EQ(r.status, 0) << r.out;
  auto printFile = readWholeFile(txt);
  ASSERT_TRUE(printFile);
  auto pages = paginate(*printFile);
  EXPECT_NE(r.out.find("{\"pages\":" + std::to_string(pages.size())), std::string::npos) << r.out;
  ASSERT_GE(pages.size(), 3u);
  EXPECT_EQ(printFile->find("SenhaSecreta1"), std::string::npos);

  // The job's print file stays in the work folder for the operator only, trailing page kept.
  const fs::path job = o.program.path / "NAO-DOS.TXT";
  ASSERT_TRUE(fs::exists(job));
  EXPECT_EQ(fs::status(job).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  auto jobBytes = readWholeFile(job.string());
  dropTrailingFormFeed(*jobBytes);
  EXPECT_EQ(*jobBytes, *printFile);

  ProgramRun text = runProgram({"pdftotext", "-layout", pdf, "-"});
  ASSERT_EQ(text.status, 0) << text.out;
  std::vector<std::string> pdfPages;
  std::istringstream in(text.out);
  for (std::string page; std::getline(in, page, '\f');) pdfPages.push_back(page);
  while (!pdfPages.empty() && words(pdfPages.back()).empty()) pdfPages.pop_back();
  ASSERT_EQ(pdfPages.size(), pages.size());
  for (size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(words(pdfPages[i]), words(pageText(pages[i]))) << "page " << i + 1;

  ProgramRun fonts = runProgram({"pdffonts", pdf});
  ASSERT_EQ(fonts.status, 0) << fonts.out;
  bool embedded = false;
  std::istringstream fl(fonts.out);
  for (std::string line; std::getline(fl, line);) {
    if (line.find("LiberationMono") == std::string::npos) continue;
    std::istringstream cols(line);
    std::vector<std::string> c;
    for (std::string w; cols >> w;) c.push_back(w);
    // name type encoding emb sub uni object ID
    ASSERT_GE(c.size(), 5u) << line;
    embedded = c[c.size() - 5] == "yes";
  }
  EXPECT_TRUE(embedded) << fonts.out;
}

TEST(PrintBatch, AllReturnsOfTheRegisterAndTheFailures) {
  Office o;
  o.load(RETURN_JSON);
  const std::string txt = (o.data.path / "all.txt").string();
  ProgramRun r = o.run({"print", "--all", "--what", "1", "--set", "9", "--txt", txt});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(readWholeFile(txt)->find("JOS\x90 DA SILVA"), std::string::npos);  // code page 850

  ProgramRun missing = o.run({"print", "11144477735", "--what", "1", "--txt", txt});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.out.find("não está cadastrado"), std::string::npos) << missing.out;

  ProgramRun nothing = o.run({"print", "12345678909", "--what", "4", "--txt", txt});
  EXPECT_EQ(nothing.status, 1);
  EXPECT_NE(nothing.out.find("Nada para imprimir!!"), std::string::npos) << nothing.out;

  ProgramRun noOutput = o.run({"print", "12345678909", "--what", "1"});
  EXPECT_EQ(noOutput.status, 1);
  ProgramRun badPages = o.run({"print", "12345678909", "--what", "1", "--pages", "4-2", "--txt", txt});
  EXPECT_EQ(badPages.status, 1);
  EXPECT_NE(badPages.out.find("--pages"), std::string::npos);
}

}  // namespace
}  // namespace tx::reports
