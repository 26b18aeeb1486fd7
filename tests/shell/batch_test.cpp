// The batch subcommands run as an office's script runs them: the real binary on real folders.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>

#include "run_program.h"
#include "tx/store/credentials.h"
#include "tx/store/layouts.h"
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

// The field a test writes a return's version into: the first text field of 4 or more
// characters of each return table (not the site credentials, which are stored protected).
std::string markField(int n) {
  for (const auto& f : tx::layoutFor(n)->fields)
    if (f.type == tx::FieldType::Character && f.width >= 4 && f.name != "CPF" && f.name != "CODACESSO" &&
        f.name != "SENACESSO")
      return f.name;
  return "";
}

std::string tableName(int n) { return "IMP" + std::string(n < 10 ? "0" : "") + std::to_string(n); }

// Version `v` of a return: every return table marked "V<v>", with one record in IMP01 and IMP09
// and v % 2 + 1 records in the others.
std::string versionDoc(const std::string& cpf, int v) {
  nlohmann::json tables = nlohmann::json::object();
  for (int n = 1; n <= 21; ++n) {
    nlohmann::json list = nlohmann::json::array();
    for (int k = 0; k < (n == 1 || n == 9 ? 1 : v % 2 + 1); ++k) list.push_back({{markField(n), "V" + std::to_string(v)}});
    tables[tableName(n)] = list;
  }
  return nlohmann::json({{"format", "tx2022-return/1"}, {"CPF", cpf}, {"tables", tables}}).dump();
}

// Every return table of `folder` as dbfread reads it: {table: {cpf: [marks]}}.
nlohmann::json marksOf(const fs::path& folder) {
  nlohmann::json fields = nlohmann::json::object();
  for (int n = 1; n <= 21; ++n) fields[tableName(n)] = markField(n);
  static const char* script = R"(
import json, os, sys
from dbfread import DBF
folder, fields = sys.argv[1], json.loads(sys.argv[2])
out = {}
for name in sorted(os.listdir(folder)):
    up = name.upper()
    if not up.endswith('.DBF') or up[:5] not in fields:
        continue
    marks = {}
    try:
        for r in DBF(os.path.join(folder, name), raw=True, encoding='cp850'):
            cpf = r['CPF'].decode('cp850').strip()
            marks.setdefault(cpf, []).append(r[fields[up[:5]]].decode('cp850').strip())
    except Exception as e:
        marks = 'unreadable: %s' % e
    out[up[:5]] = marks
print(json.dumps(out))
)";
  auto r = tx::testing::runProgram({"/usr/bin/python3", "-c", script, folder.string(), fields.dump()});
  auto j = nlohmann::json::parse(r.out, nullptr, false);
  return r.status == 0 && !j.is_discarded() ? j : nlohmann::json();
}

// The version every table holds for `cpf`, or -1 when the tables disagree (a return not whole).
int versionIn(const nlohmann::json& marks, const std::string& cpf) {
  std::set<int> seen;
  for (int n = 1; n <= 21; ++n) {
    if (!marks.contains(tableName(n)) || !marks[tableName(n)].is_object()) return -1;
    std::vector<std::string> got = marks[tableName(n)].value(cpf, std::vector<std::string>{});
    if (got.empty()) return -1;
    int v = std::atoi(got[0].c_str() + 1);
    if (got != std::vector<std::string>(n == 1 || n == 9 ? 1 : v % 2 + 1, got[0])) return -1;
    seen.insert(v);
  }
  return seen.size() == 1 ? *seen.begin() : -1;
}

// `tx2022 load` killed at random moments of saving 30 returns into every return table: after
// the next start of the terminal every return is wholly the old or wholly the new version,
// and every table reads back with dbfread.
TEST(Batch, LoadKilledAnywhereLeavesEveryReturnWholeOldOrNew) {
  Office o;
  std::vector<std::string> cpfs;
  for (int i = 0; i < 30; ++i) cpfs.push_back("123456780" + std::to_string(10 + i));
  auto fileFor = [&](int v) {
    std::string text;
    for (const auto& c : cpfs) text += versionDoc(c, v) + "\n";
    return o.file("v" + std::to_string(v) + ".jsonl", text);
  };
  auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(o.with({"load", fileFor(0)}).status, 0);
  const auto loadTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
  std::map<std::string, int> version;
  for (const auto& c : cpfs) version[c] = 0;

  std::mt19937 random(2022);
  std::uniform_int_distribution<long> delay(0, loadTime.count() * 13 / 10);
  const std::string journal = (o.program.path / "SALVA00.JOR").string();
  int unfinished = 0, changed = 0;
  for (int v = 1; v <= 100; ++v) {
    SCOPED_TRACE("kill " + std::to_string(v));
    const std::string file = fileFor(v);
    pid_t pid = fork();
    if (pid == 0) {
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execl(TX2022_BINARY, TX2022_BINARY, "load", file.c_str(), "--program-dir", o.program.path.c_str(),
            "--data-dir", o.data.path.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    usleep(useconds_t(delay(random)));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    const auto pending = [&] { return fs::exists(journal) && fs::file_size(journal) > 0; };
    if (pending()) ++unfinished;

    ASSERT_EQ(o.with({"dump", cpfs[0]}).status, 0);  // the terminal's next start
    ASSERT_FALSE(pending());
    nlohmann::json marks = marksOf(o.data.path);
    ASSERT_EQ(marks.size(), 21u) << marks.dump();
    for (const auto& c : cpfs) {
      int now = versionIn(marks, c);
      ASSERT_TRUE(now == version[c] || now == v) << c << " holds " << now << ", was " << version[c];
      if (now != version[c]) ++changed;
      version[c] = now;
    }
  }
  std::cout << unfinished << " of 100 kills left a decided save to finish; " << changed << " returns changed\n";
  EXPECT_GT(unfinished, 0);
  EXPECT_GT(changed, 0);
}

// A damaged table stops a load at once, named on the error output, and no table changes.
TEST(Batch, DamagedTableIsNamedAndNothingIsSaved) {
  Office o;
  ASSERT_EQ(o.with({"load", o.file("v0.json", versionDoc("12345678909", 0))}).status, 0);
  {
    std::fstream f(o.data.path / "IMP0522.DBF", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(8);
    f.write("\xff\xff\xff\xff", 4);
  }
  auto started = std::chrono::steady_clock::now();
  Outcome r = o.with({"load", o.file("v1.json", versionDoc("12345678909", 1))});
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));  // no wait for a damaged table
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("IMP0522.DBF"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ERRO 12345678909"), std::string::npos) << r.out;
  nlohmann::json marks = marksOf(o.data.path);
  for (int n : {1, 2, 9, 21}) EXPECT_EQ(marks.value(tableName(n), nlohmann::json()).dump(), R"({"12345678909":["V0"]})") << n;
}

// Commands that only read never create: not the program folder, not a table.
TEST(Batch, ReadingCommandsCreateNothing) {
  Office o;
  ASSERT_EQ(o.with({"load", o.file("v0.json", versionDoc("12345678909", 0))}).status, 0);
  Folder empty;
  for (const auto& args : std::vector<std::vector<std::string>>{{"dump", "12345678909"}, {"calc", "12345678909"},
                                                                  {"calc", "--all"}}) {
    std::vector<std::string> onEmpty = args;
    onEmpty.insert(onEmpty.end(), {"--program-dir", o.program.path.string(), "--data-dir", empty.path.string()});
    Outcome r = tx(onEmpty);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("não contém as tabelas"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::is_empty(empty.path)) << args[0];

    std::vector<std::string> mistyped = args;
    const fs::path nowhere = empty.path / "nao-existe";
    mistyped.insert(mistyped.end(), {"--program-dir", nowhere.string(), "--data-dir", o.data.path.string()});
    r = tx(mistyped);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_FALSE(fs::exists(nowhere)) << args[0];
  }
}

// calc --all --save writes the totals only, and leaves out a return open on another terminal.
TEST(Batch, CalcSaveWritesOnlyTheTotalsOfReturnsNotOpenElsewhere) {
  Office o;
  ASSERT_EQ(o.with({"load", o.file("in.jsonl",
        R"({"format":"tx2022-return/1","CPF":"52998224725","tables":{"IMP09":[{"NOMECONTR":"ANA"}],)"
        R"("IMP02":[{"I1_1":"J","I1_11":"S","I1_2":"EMPRESA LTDA","I1_4":"85000.00"}]}})" "\n"
        R"({"format":"tx2022-return/1","CPF":"11144477735","tables":{"IMP09":[{"NOMECONTR":"BIA","NUSUAT":"07"}],)"
        R"("IMP02":[{"I1_1":"J","I1_11":"S","I1_2":"EMPRESA LTDA","I1_4":"85000.00"}]}})" "\n")}).status, 0);
  std::map<std::string, std::string> before;
  for (const auto& e : fs::directory_iterator(o.data.path)) before[e.path().filename()] = fileBytes(e.path());

  Outcome r = o.with({"calc", "--all", "--save"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("ERRO 11144477735: Declaração em uso no terminal 07"), std::string::npos) << r.out;
  for (const auto& [name, bytes] : before) {
    if (name.rfind("IMP01", 0) != 0 && name.find(".DBF") != std::string::npos) {
      EXPECT_EQ(fileBytes(o.data.path / name), bytes) << name << " changed";
    }
  }
  EXPECT_NE(o.with({"dump", "52998224725"}).out.find("\"I13_21\":8335.23"), std::string::npos);
  EXPECT_EQ(o.with({"dump", "11144477735"}).out.find("\"I13_21\""), std::string::npos);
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
