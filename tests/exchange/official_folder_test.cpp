// Placing sealed documents in the official program's folder with the real hash tool, tools that
// fail, a lock held by another process, and the rebuilt list of returns.
#include "tx/exchange/official_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "run_program.h"
#include "tx/exchange/control_file.h"
#include "xml_check.h"

namespace tx::exchange::test {
namespace {

namespace fs = std::filesystem;

const std::string kCpf = "12345678909";
const std::string kDoc =
    R"(<?xml version="1.0" encoding="UTF-8"?><classe><copiaIdentificador cpf="123.456.789-09" nome="ANA"/></classe>)";

std::string bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Irpf {
  tx::testing::TempFolder dir{"tx-irpf"};
  OfficialFolder folder(std::vector<std::string> tool = {TX2022_HASH}) const {
    return OfficialFolder{dir.path.string() + "/", std::move(tool), "07"};
  }
  fs::path doc(const std::string& cpf = kCpf) const {
    return dir.path / cpf / (cpf + "-0000000000.xml");
  }
  fs::path conf(const std::string& cpf = kCpf) const {
    return dir.path / cpf / (cpf + "-0000000000.conf");
  }
};

TEST(HashTool, SealsAWellFormedDocumentAndRefusesOthers) {
  tx::testing::TempFolder dir("tx-hash");
  const fs::path good = dir.path / "a.xml", bad = dir.path / "b.xml";
  std::ofstream(good) << kDoc;
  std::ofstream(bad) << "<classe><item></classe>";
  EXPECT_EQ(tx::testing::runProgram({TX2022_HASH, good.string()}).status, 0);
  EXPECT_TRUE(controlFileMatches(bytes(dir.path / "a.conf"), kDoc));
  EXPECT_NE(tx::testing::runProgram({TX2022_HASH, bad.string()}).status, 0);
  EXPECT_FALSE(fs::exists(dir.path / "b.conf"));
  EXPECT_NE(tx::testing::runProgram({TX2022_HASH, (dir.path / "none.xml").string()}).status, 0);
  EXPECT_FALSE(fs::exists(dir.path / "none.conf"));
  EXPECT_NE(tx::testing::runProgram({TX2022_HASH}).status, 0);
}

TEST(Placement, PlacesTheDocumentWithItsControlFileAndDropsTheOldBackup) {
  Irpf irpf;
  fs::create_directories(irpf.dir.path / kCpf);
  std::ofstream(irpf.dir.path / kCpf / (kCpf + "-0000000000.BKP")) << "old";
  Placement p = DISQUETE(irpf.folder(), kCpf, kDoc);
  ASSERT_TRUE(p.ok) << ::testing::PrintToString(p.error);
  EXPECT_EQ(p.path, irpf.doc().string());
  EXPECT_EQ(bytes(irpf.doc()), kDoc);
  EXPECT_TRUE(controlFileMatches(bytes(irpf.conf()), kDoc));
  EXPECT_FALSE(fs::exists(irpf.dir.path / kCpf / (kCpf + "-0000000000.BKP")));
  // Nothing of the staging is left behind.
  std::vector<std::string> left;
  for (const auto& e : fs::recursive_directory_iterator(irpf.dir.path / ".tx2022"))
    if (e.is_regular_file() && e.path().extension() != ".lck") left.push_back(e.path().string());
  EXPECT_TRUE(left.empty()) << ::testing::PrintToString(left);
}

// A tool that exits non-zero, one that exits 0 without writing, and one that writes the control
// file but then fails: the earlier document and control file stay exactly as they were.
TEST(Placement, AFailingToolLeavesTheEarlierDocumentUntouched) {
  Irpf irpf;
  ASSERT_TRUE(DISQUETE(irpf.folder(), kCpf, kDoc).ok);
  const std::string before = bytes(irpf.doc()), beforeConf = bytes(irpf.conf());
  const std::string newer =
      R"(<?xml version="1.0"?><classe><copiaIdentificador cpf="x" nome="NOVO"/></classe>)";
  const std::vector<std::vector<std::string>> tools = {
      {"false"},
      {"true"},
      {"python3", "-c",
       "import sys; open(sys.argv[1][:-4] + '.conf', 'w').write('x'); sys.exit(3)"},
      {"/nonexistent/hash-tool"},
  };
  for (const auto& tool : tools) {
    Placement p = DISQUETE(irpf.folder(tool), kCpf, newer);
    EXPECT_FALSE(p.ok) << tool[0];
    ASSERT_FALSE(p.error.empty());
    EXPECT_EQ(p.error[0], "A declaração não foi transferida");
    EXPECT_EQ(bytes(irpf.doc()), before) << tool[0];
    EXPECT_EQ(bytes(irpf.conf()), beforeConf) << tool[0];
    // No control file anywhere else either: the staging folder is gone.
    for (const auto& e : fs::recursive_directory_iterator(irpf.dir.path))
      if (e.path().extension() == ".conf") { EXPECT_EQ(e.path(), irpf.conf()) << tool[0]; }
  }
}

TEST(Placement, AFailureRemovesOnlyAFolderItCreated) {
  Irpf irpf;
  EXPECT_FALSE(DISQUETE(irpf.folder({"false"}), kCpf, kDoc).ok);
  EXPECT_FALSE(fs::exists(irpf.dir.path / kCpf));
  // A folder that was there (with the official program's own files) stays.
  fs::create_directories(irpf.dir.path / kCpf);
  std::ofstream(irpf.dir.path / kCpf / "outro.txt") << "x";
  EXPECT_FALSE(DISQUETE(irpf.folder({"false"}), kCpf, kDoc).ok);
  EXPECT_TRUE(fs::exists(irpf.dir.path / kCpf / "outro.txt"));
  EXPECT_FALSE(fs::exists(irpf.doc()));
}

TEST(Placement, RefusesAMissingDataFolderAndABadCpf) {
  Irpf irpf;
  OfficialFolder f = irpf.folder();
  f.folder = (irpf.dir.path / "nao-existe").string() + "/";
  Placement p = DISQUETE(f, kCpf, kDoc);
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.error.at(0), "Problemas ao criar a pasta indicada abaixo. Confira se o ");
  EXPECT_FALSE(fs::exists(f.folder));
  EXPECT_FALSE(DISQUETE(irpf.folder(), "../../etc/x", kDoc).ok);
}

// Another process (another terminal) holds the taxpayer's lock: nothing is written.
TEST(Placement, WaitsForAnotherTerminalPlacingTheSameTaxpayer) {
  Irpf irpf;
  fs::create_directories(irpf.dir.path / ".tx2022");
  const std::string lockPath = (irpf.dir.path / ".tx2022" / (kCpf + ".lck")).string();
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  if (child == 0) {
    int fd = open(lockPath.c_str(), O_RDWR | O_CREAT, 0644);
    struct flock l {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    fcntl(fd, F_OFD_SETLK, &l);
    (void)!write(ready[1], "x", 1);
    sleep(30);
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  Placement p = DISQUETE(irpf.folder(), kCpf, kDoc, 1);
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.error.at(0), "Declaração do CPF " + kCpf + " sendo transferida em outro terminal");
  EXPECT_FALSE(fs::exists(irpf.doc()));
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  // The holder is gone (killed): its lock went with it.
  EXPECT_TRUE(DISQUETE(irpf.folder(), kCpf, kDoc, 1).ok);
  close(ready[0]);
  close(ready[1]);
}

TEST(IndexRecovery, ListsSealedReturnsAndSetsAsideTheRest) {
  Irpf irpf;
  ASSERT_TRUE(DISQUETE(irpf.folder(), kCpf, kDoc).ok);
  const std::string other = "98765432100";
  const std::string otherDoc =
      R"(<?xml version="1.0"?><classe><copiaIdentificador cpf="987.654.321-00" nome="BIA"/></classe>)";
  ASSERT_TRUE(DISQUETE(irpf.folder(), other, otherDoc).ok);
  // A folder without control file, and a document changed after it was sealed.
  fs::create_directories(irpf.dir.path / "11144477735");
  std::ofstream(irpf.dir.path / "11144477735" / "11144477735-0000000000.xml") << kDoc;
  std::ofstream(irpf.doc(other), std::ios::app) << " ";
  fs::create_directories(irpf.dir.path / "naocpf");

  IndexRecovery r = RECUP_INDICE(irpf.folder());
  ASSERT_TRUE(r.ok) << ::testing::PrintToString(r.error);
  EXPECT_EQ(r.folders, 3);
  EXPECT_EQ(r.recovered(), 1);
  EXPECT_EQ(r.withoutControl, 1);
  EXPECT_EQ(r.defective, 1);
  EXPECT_EQ(r.filling, 1);
  EXPECT_EQ(r.quarantined.size(), 2u);
  for (const auto& q : r.quarantined) EXPECT_TRUE(fs::is_directory(q)) << q;  // moved, not deleted
  EXPECT_FALSE(fs::exists(irpf.dir.path / "11144477735"));
  EXPECT_TRUE(fs::exists(irpf.doc()));

  const std::string list = bytes(irpf.dir.path / "iddeclaracoes.xml");
  EXPECT_TRUE(wellFormed(list));
  EXPECT_TRUE(controlFileMatches(bytes(irpf.dir.path / "iddeclaracoes.conf"), list));
  pugi::xml_document d;
  ASSERT_TRUE(d.load_string(list.c_str()));
  EXPECT_STREQ(d.document_element().attribute("classeJava").value(),
               "serpro.ppgd.irpf.ColecaoIdDeclaracao");
  std::vector<std::string> cpfs;
  for (pugi::xml_node i : d.document_element().children("item"))
    cpfs.push_back(i.attribute("cpf").value());
  EXPECT_EQ(cpfs, (std::vector<std::string>{"123.456.789-09"}));
  EXPECT_EQ(std::string(d.document_element().child("item").attribute("nome").value()), "ANA");
}

TEST(IndexRecovery, AFailingToolLeavesNoList) {
  Irpf irpf;
  ASSERT_TRUE(DISQUETE(irpf.folder(), kCpf, kDoc).ok);
  IndexRecovery r = RECUP_INDICE(irpf.folder({"false"}));
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(fs::exists(irpf.dir.path / "iddeclaracoes.xml"));
  EXPECT_FALSE(fs::exists(irpf.dir.path / "iddeclaracoes.conf"));
}

TEST(HashCommand, ParsedFromAPathOrAJsonList) {
  EXPECT_EQ(parseHashCommand("/opt/x/hash"), (std::vector<std::string>{"/opt/x/hash"}));
  EXPECT_EQ(parseHashCommand(R"(["python3","selo.py","-v"])"),
            (std::vector<std::string>{"python3", "selo.py", "-v"}));
  EXPECT_TRUE(parseHashCommand("[1,2]").empty());
  EXPECT_TRUE(parseHashCommand("[").empty());
}

}  // namespace
}  // namespace tx::exchange::test
