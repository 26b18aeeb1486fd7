// Kept-copy and job names from taxpayers' names, the group files, private print files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "run_program.h"
#include "tx/reports/print_files.h"

namespace tx::reports {
namespace {

TEST(PrintFiles, KeptCopyNamesKeepLettersDigitsAndBlanksOnly) {
  struct Case {
    const char* name;
    const char* file;
  } cases[] = {
      {"JOSÉ DA SILVA", "12345678909JOSE SILVA.TXT"},      // first word, its blank, last word
      {"MARIA", "12345678909MARIA.TXT"},                   // one word: whole
      {"  ANA   MARIA  SOUZA ", "12345678909ANA SOUZA.TXT"},
      {"../../etc/passwd", "12345678909etcpasswd.TXT"},    // no separator, no ".."
      {"A/B C\\D", "12345678909AB CD.TXT"},
      {"JOÃO D'ÁVILA", "12345678909JOAO AVILA.TXT"},
      {"", "12345678909.TXT"},
  };
  for (const auto& c : cases) EXPECT_EQ(keptCopyName("12345678909", c.name), c.file) << c.name;
  EXPECT_EQ(keptCopyName("../12345678909", "X"), "12345678909X.TXT");
}

TEST(PrintFiles, JobNamesByWhatIsPrinted) {
  EXPECT_EQ(jobName(1, "22", "12345678909"), "Decla-22-12345678909");
  EXPECT_EQ(jobName(3, "22", "12345678909"), "ARural-22-12345678909");
  EXPECT_EQ(jobName(4, "22", "12345678909"), "LCaixa-22-12345678909");
  EXPECT_EQ(jobName(10, "22", "12345678909"), "LCaixa-22-12345678909");
  EXPECT_EQ(jobName(9, "22", "12345678909"), "Anota-22-12345678909");
}

TEST(PrintFiles, GroupFilesHoldOneQuotedCpfPerLine) {
  const std::string text = groupFileText({"12345678909", "98765432100"});
  EXPECT_EQ(text, "\"12345678909\"\r\n\"98765432100\"\r\n");
  EXPECT_EQ(text.size(), 30u);  // 15 bytes a line
  EXPECT_EQ(readGroupText(text), (std::vector<std::string>{"12345678909", "98765432100"}));
  // Lines that are not a quoted CPF are skipped; a last line without CR LF counts.
  EXPECT_EQ(readGroupText("\"1234\"\r\nlixo\r\n\"1234567890A\"\r\n\"11144477735\""),
            std::vector<std::string>{"11144477735"});
  EXPECT_EQ(groupFileName("  Clientes 2022 "), "Clientes 2022.grp");
  EXPECT_EQ(groupFileName("../x"), "x.grp");
  EXPECT_EQ(groupFileName("/.."), std::nullopt);
}

TEST(PrintFiles, PrintFilesAreCreatedForTheOperatorOnly) {
  tx::testing::TempFolder dir;
  const std::string path = (dir.path / "NAO-DOS.TXT").string();
  {
    std::ofstream(path) << "old text that is longer";
    std::filesystem::permissions(path, std::filesystem::perms(0644));
  }
  ASSERT_EQ(writePrivateFile(path, "A\r\n"), "");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(readWholeFile(path), "A\r\n");
  // A symbolic link planted under the name is not followed.
  const std::string link = (dir.path / "PROV-DOS.TXT").string();
  std::filesystem::create_symlink(dir.path / "elsewhere", link);
  EXPECT_NE(writePrivateFile(link, "X"), "");
  EXPECT_FALSE(std::filesystem::exists(dir.path / "elsewhere"));
}

}  // namespace
}  // namespace tx::reports
