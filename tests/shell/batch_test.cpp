// The batch subcommands run as an office's script runs them: the real binary on real folders.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "run_program.h"
#include "tx/store/credentials.h"
#include "tx/store/record.h"

namespace {

namespace fs = std::filesystem;
using Folder = tx::testing::TempFolder;
using Outcome = tx::testing::ProgramRun;

// Runs tx2022 with `args`, its messages and errors gathered together.
Outcome tx(std::vector<std::string> args) {
  args.insert(args.begin(), TX2022_BINARY);
  return tx::testing::runProgram(args, true);
}

void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

// A program folder and a data folder, and tx2022 run on them.
struct Office {
  Folder program, data;
  Outcome with(std::vector<std::string> args) const {
    args.insert(args.end(), {"--program-dir", program.path.string(), "--data-dir", data.path.string()});
    return tx(args);
  }
  // Writes `text` as the data folder's file `name` and gives its path.
  std::string file(const std::string& name, const std::string& text) const {
    write(data.path / name, text);
    return (data.path / name).string();
  }
};

TEST(Batch, LoadThenDumpGivesTheReturnBack) {
  Office o;
  const std::string doc =
      R"({"format":"tx2022-return/1","CPF":"12345678909","tables":{"IMP09":[{"NOMECONTR":"JOSÉ DA SILVA"}],)"
      R"("IMP02":[{"I1_1":"1","I1_2":"EMPRESA LTDA","I1_9":"85000.00"},{"I1_1":"1","I1_9":1234567.89}],)"
      R"("IMP04":[{"I7_0":10,"I7_2":"APARTAMENTO","I7_4":350000.00}]}})";
  Outcome r = o.with({"load", o.file("in.json", doc)});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("OK 12345678909"), std::string::npos) << r.out;

  Outcome dumped = o.with({"dump", "12345678909"});
  ASSERT_EQ(dumped.status, 0) << dumped.out;
  EXPECT_NE(dumped.out.find("\"NOMECONTR\":\"JOSÉ DA SILVA\""), std::string::npos) << dumped.out;
  EXPECT_NE(dumped.out.find("\"I1_9\":1234567.89"), std::string::npos) << dumped.out;

  // Loading the dump replaces the return with itself: the same dump again, no duplicates.
  ASSERT_EQ(o.with({"load", o.file("again.json", dumped.out)}).status, 0);
  EXPECT_EQ(o.with({"dump", "12345678909"}).out, dumped.out);
}

std::string fileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A site password given in clear by an import file is stored protected, comes out of dump
// protected, and only the office's key gives it back.
TEST(Batch, CredentialsInAnImportAreStoredProtected) {
  Office o;
  const std::string doc =
      R"({"format":"tx2022-return/1","CPF":"12345678909","tables":{"IMP09":[)"
      R"({"NOMECONTR":"ANA","CODACESSO":"CODIGO998877","SENACESSO":"SenhaSecreta1"}]}})";
  ASSERT_EQ(o.with({"load", o.file("in.json", doc)}).status, 0);
  // Loading the dump again (the protected form given back) keeps it readable.
  Outcome dumped = o.with({"dump", "12345678909"});
  ASSERT_EQ(dumped.status, 0) << dumped.out;
  ASSERT_EQ(o.with({"load", o.file("again.json", dumped.out)}).status, 0);

  std::string table;
  for (const auto& e : fs::directory_iterator(o.data.path))
    if (e.path().filename().string().rfind("IMP09", 0) == 0 && e.path().extension() == ".DBF") table = fileBytes(e.path());
  ASSERT_FALSE(table.empty());
  for (const char* secret : {"SenhaSecreta1", "CODIGO998877"}) {
    EXPECT_EQ(table.find(secret), std::string::npos) << secret;
    EXPECT_EQ(dumped.out.find(secret), std::string::npos) << secret;
  }

  std::string why;
  auto key = tx::CredentialKey::open(o.program.path, false, &why);
  ASSERT_TRUE(key) << why;
  const std::string marker = "\"SENACESSO\":\"";
  size_t at = dumped.out.find(marker);
  ASSERT_NE(at, std::string::npos) << dumped.out;
  at += marker.size();
  std::string stored = dumped.out.substr(at, dumped.out.find('"', at) - at);
  EXPECT_TRUE(tx::isProtected(stored)) << stored;
  auto clear = tx::revealCredential(&*key, tx::kAccessPassword, stored, &why);
  ASSERT_TRUE(clear) << why;
  EXPECT_EQ(*clear, "SenhaSecreta1");
}

TEST(Batch, BadValueIsNamedAndThatReturnIsNotWritten) {
  Office o;
  Outcome r = o.with({"load", o.file("in.jsonl",
        R"({"format":"tx2022-return/1","CPF":"11111111111","tables":{"IMP09":[{"NOMECONTR":"A"}]}})"
        "\n"
        R"({"format":"tx2022-return/1","CPF":"22222222222","tables":{"IMP02":[{"I1_9":"12,50"}]}})"
        "\n")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("OK 11111111111"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ERRO 22222222222"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("I1_9"), std::string::npos) << r.out;
  EXPECT_EQ(o.with({"dump", "22222222222"}).status, 1);
}

TEST(Batch, CalcPrintsTheSummaryAndSaveStoresIt) {
  Office o;
  // Wages of 85,000.00 from one employer, nothing else: the simplified discount is capped at
  // 16,754.34 (20% would be 17,000.00); base 68,245.66; tax 68,245.66 x 27.5% - 10,432.32 =
  // 8,335.2365, cut to 8,335.23; eight quotas of 1,041.90.
  ASSERT_EQ(o.with({"load", o.file("in.json",
        R"({"format":"tx2022-return/1","CPF":"52998224725","tables":{"IMP09":[{"NOMECONTR":"ANA"}],)"
        R"("IMP02":[{"I1_1":"J","I1_11":"S","I1_2":"EMPRESA LTDA","I1_4":"85000.00"}]}})")}).status, 0);
  Outcome calc = o.with({"calc", "52998224725"});
  ASSERT_EQ(calc.status, 0) << calc.out;
  for (const char* part : {"\"USAPADRAO\":\"S\"", "\"DESPADRAO\":16754.34", "\"I13_20\":68245.66",
                           "\"IMPPGRE\":8335.23", "\"QTD_QUOTA\":8", "\"I13_37\":1041.90"})
    EXPECT_NE(calc.out.find(part), std::string::npos) << part << " in " << calc.out;

  // --all walks the register; --save stores the totals in IMP01, which dump then shows.
  Outcome all = o.with({"calc", "--all", "--save"});
  ASSERT_EQ(all.status, 0) << all.out;
  EXPECT_EQ(all.out, calc.out);
  Outcome dumped = o.with({"dump", "52998224725"});
  EXPECT_NE(dumped.out.find("\"I13_21\":8335.23"), std::string::npos) << dumped.out;

  EXPECT_EQ(o.with({"calc", "11111111111"}).status, 1);  // not in the register
  EXPECT_EQ(o.with({"calc"}).status, 1);                 // neither a CPF nor --all
}

TEST(Batch, OfficeReplacesACodeListFromAFile) {
  Office o;
  const std::string list = o.file("muni.txt",
        "# lista completa do escritório\nNOMEMUNI\tUNIFED\tNROMUNI\tCODIBGE\n"
        "CAMPINAS\tSP\t6291\t3509502\nSÃO PAULO\tSP\t7107\t3550308\n");
  Outcome r = o.with({"codes", "TABMUNI", list});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("TABMUNI: 2 registros"), std::string::npos) << r.out;

  // An independent reader sees exactly the file's rows.
  std::string cmd = "/usr/bin/python3 -c \"import dbfread,sys; t=dbfread.DBF(sys.argv[1]);"
                    " print(';'.join(r['NOMEMUNI']+'/'+r['NROMUNI'] for r in t))\" " +
                    (o.program.path / "TABMUNI.DBF").string();
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[512] = {};
  size_t n = fread(buf, 1, sizeof buf - 1, p);
  pclose(p);
  EXPECT_EQ(std::string(buf, n), "CAMPINAS/6291;SÃO PAULO/7107\n");

  // A bad line changes nothing; an unknown table is refused.
  EXPECT_EQ(o.with({"codes", "TABMUNI", o.file("bad.txt", "NOMEMUNI\tUNIFED\nX\tLONGO\n")}).status, 1);
  EXPECT_EQ(o.with({"codes", "IMP02", list}).status, 1);
}

// An office's program folder holding a payment list an earlier version installed and a debt list
// it edited: the update replaces the first, keeps the second and says so, line by line.
TEST(Batch, UpdateCodesReplacesEarlierListsAndKeepsEditedOnes) {
  Office o;
  ASSERT_EQ(o.with({"codes", "DESPESA", std::string(TX_EARLIER_LISTS) + "/DESPESA.txt"}).status, 0);
  const std::string own = o.file("dividas.txt", "# do escritório\nCODDIV\tDESCDIV\n11\tBanco\n17\tOutra\n");
  ASSERT_EQ(o.with({"codes", "CODDIVI", own}).status, 0);

  Outcome r = o.with({"update-codes"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out,
            "{\"result\":\"replaced\",\"table\":\"DESPESA\"}\n"
            "{\"reason\":\"alterada neste escritório\",\"result\":\"kept\",\"table\":\"CODDIVI\"}\n");
  Outcome again = o.with({"update-codes"});
  ASSERT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(again.out, "{\"reason\":\"alterada neste escritório\",\"result\":\"kept\",\"table\":\"CODDIVI\"}\n");
}

}  // namespace
