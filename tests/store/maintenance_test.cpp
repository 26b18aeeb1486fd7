// Schema upgrade, asset codes, reindex and reorganisation of folders, seen through real files and processes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "store_test_util.h"
#include "tx/store/catalogue.h"
#include "tx/store/layouts.h"
#include "tx/store/maintenance.h"
#include "recording_operator.h"

namespace tx {
extern void (*g_upgradeHook)(const char* point);

namespace {

namespace fs = std::filesystem;
using testing::Dec;
using testing::mustOpen;
using testing::runPython;
using testing::ScratchDir;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Names of the files of a folder, sorted.
std::vector<std::string> files_in(const std::string& folder) {
  std::vector<std::string> v;
  for (const auto& e : fs::directory_iterator(folder)) v.push_back(e.path().filename().string());
  std::sort(v.begin(), v.end());
  return v;
}

// A process holding one table open (shared) until the test lets it go.
class Holder {
 public:
  explicit Holder(const std::string& path) {
    int a[2], b[2];
    if (pipe(a) != 0 || pipe(b) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      close(a[1]);
      close(b[0]);
      Status st;
      auto t = Table::open(path, OpenMode::Shared, &st);
      char c = t ? 'y' : 'n';
      (void)!write(b[1], &c, 1);
      (void)!read(a[0], &c, 1);
      _exit(0);
    }
    close(a[0]);
    close(b[1]);
    out_ = a[1];
    in_ = b[0];
    char c = 0;
    opened_ = read(in_, &c, 1) == 1 && c == 'y';
  }
  ~Holder() {
    char c = 'q';
    (void)!write(out_, &c, 1);
    close(out_);
    close(in_);
    waitpid(pid_, nullptr, 0);
  }
  bool opened() const { return opened_; }

 private:
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  bool opened_ = false;
};

class Maintenance : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto d : {"prog", "data", "work"}) fs::create_directory(dir / d);
    StoreContext& c = storeContext();
    saved_ = c;
    c.ARQDEF = dir / "prog/";
    c.LOCARQ = dir / "data/";
    c.LOCTRAB = dir / "work/";
    c.NUSU = "07";
    c.CANOATUAL = "22";
    c.MOS_MENS = false;
    rec.realPause = false;
    setOperator(&rec);
    workAreas().closeAll();
  }
  void TearDown() override {
    workAreas().closeAll();
    setOperator(nullptr);
    storeContext() = saved_;
  }

  std::string data(const std::string& name) { return dir / ("data/" + name); }
  std::string prog(const std::string& name) { return dir / ("prog/" + name); }
  std::string work(const std::string& name) { return dir / ("work/" + name); }

  // Appends records given as (field, value) lists to a table made with the engine.
  void make(const std::string& path, const Layout& layout, const std::vector<std::vector<std::pair<std::string, Value>>>& rows,
            std::vector<int> deleted = {}) {
    ASSERT_TRUE(Table::create(path, layout));
    auto t = mustOpen(path, OpenMode::Exclusive);
    for (size_t r = 0; r < rows.size(); ++r) {
      ASSERT_TRUE(t->tryAppend());
      for (auto& [f, v] : rows[r]) ASSERT_TRUE(t->put(f, v)) << f;
      if (std::find(deleted.begin(), deleted.end(), int(r)) != deleted.end()) { ASSERT_TRUE(t->deleteRecord()); }
      ASSERT_TRUE(t->unlock());
    }
  }

  // An IMP04 of an earlier release, written by the independent writer: no FLAG2, I7_8 a number,
  // AREAIMO a text, a narrower description.
  void writeOldAssets() {
    std::string out = runPython(
        "import dbf\n"
        "t = dbf.Table('" + data("IMP0422.DBF") + "', 'CPF C(11); I7_0 N(4,0); I7_2 C(60); I7_3 N(15,2); "
        "I7_5 N(3,0); I7_8 N(3,0); AREAIMO C(10); GRPO C(2); CODB C(2)', dbf_type='db3', codepage='cp850')\n"
        "t.open(dbf.READ_WRITE)\n"
        "t.append(('12345678909', 1, 'CASA NA PRAIA ÁGUA', 1500.25, 11, 123, '250.5', '', ''))\n"
        "t.append(('12345678909', 2, 'CARRO', 80000, 99, 7, 'abc', '', ''))\n"
        "t.append(('98765432100', 1, 'TERRENO', 10, 11, 0, '', '05', '33'))\n"
        "t.append(('98765432100', 2, 'APAGADO', 1, 11, 0, '', '', ''))\n"
        "dbf.delete(t[3])\n"
        "t.close()\n"
        "print('ok')\n");
    ASSERT_EQ(out, "ok\n");
  }

  // NOVO: old code 11 is group 01, code 12.
  void writeCodes() {
    make(prog("NOVO.DBF"), *layoutFor(79),
         {{{"ORIG", Dec("11")}, {"GRU", std::string("01")}, {"COD", std::string("12")}},
          {{"ORIG", Dec("12")}, {"GRU", std::string("02")}, {"COD", std::string("01")}}});
  }

  bool noticeShown(const std::string& title, const std::vector<std::string>& lines, Box box) const {
    for (const auto& n : rec.notices)
      if (n.title == title && n.lines == lines && n.box == box) return true;
    return false;
  }

  ScratchDir dir;
  RecordingOperator rec;
  StoreContext saved_;
};

// ---- upgrade --------------------------------------------------------------------------------

TEST_F(Maintenance, OldAssetTableIsDetectedUpgradedAndFilledThenFoundCurrent) {
  writeOldAssets();
  writeCodes();
  std::ofstream(data("IMP0422.cdx")) << "an index of the old layout";

  EXPECT_TRUE(VER_ATUAZ(4));
  EXPECT_TRUE(noticeShown("ATUALIZAÇÃO NECESSÁRIA",
                          {"ATENÇÃ0!!! Antes de usar o programa em qualquer", "função é preciso atualizar a base de dados.",
                           "Vá no item Declaração/Atualiza base de dados."},
                          Box::Info));
  EXPECT_FALSE(VER_ATUAZ(9));  // created fresh, current

  std::vector<std::string> folders{dir / "data", dir / "gone"};
  rec.notices.clear();
  ATUALIZA_BASE(folders);
  EXPECT_EQ(NARQCORR, 1);
  EXPECT_EQ(folders, std::vector<std::string>{dir / "data"});
  EXPECT_TRUE(noticeShown("", {"IMP0422.DBF Atualizado"}, Box::Info));
  EXPECT_FALSE(fs::exists(data("IMP0422.cdx")));
  EXPECT_FALSE(fs::exists(data("ACERTO07.DBF")));

  // The independent reader sees the new layout with every record kept.
  std::string got = runPython(
      "import dbfread\n"
      "d = dbfread.DBF('" + data("IMP0422.DBF") + "', encoding='cp850', load=True)\n"
      "print(len(d.fields), 'FLAG2' in d.field_names, len(d.records), len(d.deleted))\n"
      "for r in d.records:\n"
      "  print(r['I7_0'], r['I7_2'], r['I7_3'], r['I7_5'], repr(r['I7_8']), r['AREAIMO'], repr(r['GRPO']), repr(r['CODB']), r['FLAG2'])\n"
      "print(d.deleted[0]['I7_2'])\n");
  EXPECT_EQ(got,
            "43 True 3 1\n"
            "1 CASA NA PRAIA ÁGUA 1500.25 11 '123' 250.5 '01' '12' None\n"
            "2 CARRO 80000.0 99 '7' 0.0 '' '' None\n"
            "1 TERRENO 10.0 11 '' 0.0 '05' '33' None\n"
            "APAGADO\n");

  // Opened through the catalogue: indexes built again, in the new layout.
  ASSERT_TRUE(ABERTURA(4));
  Table* t = workAreas().table(4);
  EXPECT_EQ(t->layout(), *layoutFor(4));
  EXPECT_TRUE(t->seek(std::string("98765432100")));
  EXPECT_EQ(t->str("I7_2"), "TERRENO");
  workAreas().closeAll();

  EXPECT_FALSE(VER_ATUAZ(4));
  rec.notices.clear();
  ATUALIZA_BASE(folders);
  EXPECT_EQ(NARQCORR, 0);
  // Besides the answer, only the note that this folder's own NOVO (not a shipped list) is kept.
  ASSERT_EQ(rec.notices.size(), 2u);
  EXPECT_TRUE(noticeShown("Tabela de códigos",
                          {"A tabela NOVO foi alterada neste escritório e foi mantida.",
                           "Confira os códigos com a lista desta versão."},
                          Box::Info));
  EXPECT_TRUE(noticeShown("Atualizar a base de dados", {"Todos Arquivos já estão atualizados"}, Box::Info));
}

TEST_F(Maintenance, TableHeldByAnotherProcessIsLeftAloneAndTheOthersAreStillUpgraded) {
  writeOldAssets();
  Layout old3 = *layoutFor(3);
  old3.fields.erase(old3.fields.begin() + old3.find("CPFRESPON"));
  make(data("IMP0322.DBF"), old3, {{{"CPF", std::string("12345678909")}, {"NOMEDEPEN", std::string("ANA")}}});

  std::string before = slurp(data("IMP0422.DBF"));
  {
    Holder other(data("IMP0422.DBF"));
    ASSERT_TRUE(other.opened());
    NARQCORR = 0;
    CORRECAO(0);
    EXPECT_TRUE(noticeShown("", {"Não foi possível atualizar IMP0422.DBF", "Programa aberto em outro terminal?"}, Box::Error));
    EXPECT_EQ(NARQCORR, 1);
    EXPECT_TRUE(noticeShown("", {"IMP0322.DBF Atualizado"}, Box::Info));
  }
  EXPECT_EQ(slurp(data("IMP0422.DBF")), before);
  EXPECT_FALSE(fs::exists(data("ACERTO07.DBF")));
  auto t3 = mustOpen(data("IMP0322.DBF"));
  EXPECT_EQ(t3->layout(), *layoutFor(3));
  EXPECT_EQ(t3->str("NOMEDEPEN"), "ANA");
}

TEST_F(Maintenance, ATableHeldElsewhereThatIsCurrentNeedsNoMessage) {
  make(data("IMP0422.DBF"), *layoutFor(4), {{{"CPF", std::string("12345678909")}}});
  Holder other(data("IMP0422.DBF"));
  ASSERT_TRUE(other.opened());
  EXPECT_FALSE(CORRIGE("04"));
  EXPECT_TRUE(rec.notices.empty());
}

TEST(Signature, OnlyTheListedTablesAndOnlyAMissingOrRetypedFieldCount) {
  auto without = [](int n, const char* field) {
    Layout l = *layoutFor(n);
    l.fields.erase(l.fields.begin() + l.find(field));
    return l;
  };
  auto retyped = [](int n, const char* field, FieldType t, int w) {
    Layout l = *layoutFor(n);
    l.fields[l.find(field)] = FieldDef{field, t, w, 0};
    return l;
  };
  struct Case {
    int n;
    Layout layout;
    bool old;
  };
  const Case cases[] = {
      {2, without(2, "I1_43"), true},   {3, without(3, "CPFRESPON"), true},
      {4, without(4, "FLAG2"), true},   {6, without(6, "I6_9"), true},
      {16, without(16, "CPFPJ_CONT"), true}, {17, without(17, "I8R_6"), true},
      {20, without(20, "CODB"), true},  {4, retyped(4, "FLAG2", FieldType::Character, 1), true},
      {2, retyped(2, "I1_43", FieldType::Character, 15), true},
      {9, without(9, "NUSUAT"), false},  // no signature field: never out of date
      {5, without(5, "I8_7"), false},
  };
  for (int n : {2, 3, 4, 6, 16, 17, 20, 1, 9, 21}) EXPECT_FALSE(signatureMissing(n, *layoutFor(n))) << n;
  for (const auto& c : cases) EXPECT_EQ(signatureMissing(c.n, c.layout), c.old) << c.n;
}

// An upgrade killed at each step leaves the table whole, old or new, and the next run finishes it.
class UpgradeCrash : public Maintenance, public ::testing::WithParamInterface<const char*> {};

const char* g_stopAt = nullptr;
void stopHere(const char* point) {
  if (std::string(point) == g_stopAt) _exit(9);
}

TEST_P(UpgradeCrash, TableSurvivesWholeAndTheNextRunFinishes) {
  writeOldAssets();
  writeCodes();
  pid_t pid = fork();
  if (pid == 0) {
    g_stopAt = GetParam();
    g_upgradeHook = stopHere;
    CORRIGE("04");
    _exit(0);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  ASSERT_TRUE(WIFEXITED(st));
  ASSERT_EQ(WEXITSTATUS(st), 9);

  bool renamed = std::string(GetParam()) == "renamed";
  std::string shape = runPython(
      "import dbfread\n"
      "d = dbfread.DBF('" + data("IMP0422.DBF") + "', encoding='cp850', load=True)\n"
      "print(len(d.fields), sorted(r['I7_2'] for r in d.records), len(d.deleted))\n");
  EXPECT_EQ(shape, std::string(renamed ? "43" : "9") + " ['CARRO', 'CASA NA PRAIA ÁGUA', 'TERRENO'] 1\n");

  EXPECT_EQ(CORRIGE("04"), !renamed);
  auto t = mustOpen(data("IMP0422.DBF"));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->layout(), *layoutFor(4));
  EXPECT_EQ(t->recCount(), 4u);
  EXPECT_EQ(t->str("GRPO"), "01");
  EXPECT_FALSE(fs::exists(data("ACERTO07.DBF")));
}

// What another terminal meets when it opens the table at each step of an upgrade: "busy" while
// the records are copied and the file swapped (the new file is held from before it takes the
// name until the upgrade lets go), then the new layout under the table's name.
std::string g_watched;
std::vector<std::string> g_seen;
void lookFromAnotherProcess(const char* point) {
  pid_t pid = fork();
  if (pid == 0) {
    Status st;
    auto t = Table::open(g_watched, OpenMode::Shared, &st);
    _exit(t ? int(t->layout().fields.size()) : st.code == Status::Busy ? 1 : 2);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  int code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  g_seen.push_back(std::string(point) + ":" + (code == 1 ? "busy" : std::to_string(code)));
}

TEST_F(Maintenance, NoOtherTerminalReachesTheTableUntilTheNewOneIsInPlace) {
  writeOldAssets();
  writeCodes();
  g_watched = data("IMP0422.DBF");
  g_seen.clear();
  g_upgradeHook = lookFromAnotherProcess;
  bool done = CORRIGE("04");
  g_upgradeHook = nullptr;
  EXPECT_TRUE(done);
  lookFromAnotherProcess("after");
  EXPECT_EQ(g_seen, (std::vector<std::string>{"copied:busy", "marked:busy", "renamed:busy", "after:43"}));
}

INSTANTIATE_TEST_SUITE_P(Steps, UpgradeCrash, ::testing::Values("copied", "marked", "renamed"));

TEST(FieldConversion, ValuesCarryTheirMeaningAcrossTypes) {
  using FT = FieldType;
  struct Case {
    FieldDef from, to;
    Value in, out;
  };
  auto D = [](int y, int m, int d) { return *Date::ymd(y, m, d); };
  const Case cases[] = {
      {{"A", FT::Character, 10}, {"A", FT::Numeric, 9, 1}, std::string("250.5"), Dec("250.5")},
      {{"A", FT::Character, 10}, {"A", FT::Numeric, 9, 2}, std::string("1.234,56"), Dec("1234.56")},
      {{"A", FT::Character, 10}, {"A", FT::Numeric, 9, 1}, std::string("abc"), Dec("0")},
      {{"A", FT::Character, 10}, {"A", FT::Numeric, 3, 0}, std::string("12345"), Dec("0")},  // does not fit
      {{"A", FT::Numeric, 3, 0}, {"A", FT::Character, 3}, Dec("123"), std::string("123")},
      {{"A", FT::Numeric, 8, 2}, {"A", FT::Character, 10}, Dec("-7.5"), std::string("-7.50")},
      {{"A", FT::Numeric, 8, 2}, {"A", FT::Character, 3}, Dec("1234.5"), std::string("")},  // too wide
      {{"A", FT::Numeric, 8, 2}, {"A", FT::Numeric, 4, 0}, Dec("12.6"), Dec("13")},
      {{"A", FT::Numeric, 8, 2}, {"A", FT::Numeric, 4, 0}, Dec("99999"), Dec("0")},
      {{"A", FT::Character, 8}, {"A", FT::Date, 8}, std::string("20210315"), D(2021, 3, 15)},
      {{"A", FT::Character, 10}, {"A", FT::Date, 8}, std::string("15/03/2021"), D(2021, 3, 15)},
      {{"A", FT::Character, 10}, {"A", FT::Date, 8}, std::string("ontem"), Date()},
      {{"A", FT::Date, 8}, {"A", FT::Character, 10}, D(2021, 3, 15), std::string("15/03/2021")},
      {{"A", FT::Character, 1}, {"A", FT::Logical, 1}, std::string("S"), true},
      {{"A", FT::Character, 1}, {"A", FT::Logical, 1}, std::string("N"), false},
      {{"A", FT::Logical, 1}, {"A", FT::Character, 1}, true, std::string("S")},
      {{"A", FT::Character, 20}, {"A", FT::Character, 4}, std::string("ÁGUA MOLE"), std::string("ÁGUA")},
      {{"A", FT::Numeric, 3, 0}, {"A", FT::Date, 8}, Dec("5"), Date()},
  };
  for (const auto& c : cases) {
    Value got = convertValue(c.from, c.in, c.to);
    EXPECT_EQ(got, c.out) << c.from.name << " " << char(c.from.type) << "->" << char(c.to.type);
    EXPECT_TRUE(fitsField(c.to, got));
  }
}

TEST_F(Maintenance, AssetCodesFilledOnlyWhereTheGroupIsBlank) {
  writeCodes();
  make(data("IMP0422.DBF"), *layoutFor(4),
       {{{"CPF", std::string("1")}, {"I7_0", Dec("1")}, {"I7_5", Dec("11")}},
        {{"CPF", std::string("1")}, {"I7_0", Dec("2")}, {"I7_5", Dec("12")}, {"GRPO", std::string("07")}},
        {{"CPF", std::string("1")}, {"I7_0", Dec("3")}, {"I7_5", Dec("40")}}});
  FAZ_AJUSBEM(1);
  EXPECT_TRUE(noticeShown("", {"Colocados    1 itens com códigos"}, Box::Info));
  {
    auto t = mustOpen(data("IMP0422.DBF"));
    std::vector<std::string> groups;
    for (t->goTop(); !t->eof(); t->skip()) groups.push_back(t->str("GRPO") + "/" + t->str("CODB"));
    EXPECT_EQ(groups, (std::vector<std::string>{"01/12", "07/", "/"}));
  }
  rec.notices.clear();
  FAZ_AJUSBEM(1);
  EXPECT_TRUE(noticeShown("", {"Todos os bens já estavam com os códigos"}, Box::Info));
}

// ---- reorganisation ----------------------------------------------------------------------------

TEST_F(Maintenance, ReorgRebuildsDamagedIndexesAndPacksEveryReturnTable) {
  ASSERT_TRUE(ABERTURA(4));
  ASSERT_TRUE(ABERTURA(9));
  for (int i = 1; i <= 3; ++i) {
    selectArea(4);
    ASSERT_TRUE(ADD_REC(0));
    Table* t = workAreas().table(4);
    ASSERT_TRUE(t->put("CPF", std::string("1234567890") + char('0' + i)));
    ASSERT_TRUE(t->put("I7_0", Decimal(i)));
    if (i == 2) { ASSERT_TRUE(t->deleteRecord()); }
    ASSERT_TRUE(t->unlock());
  }
  workAreas().closeAll();
  std::ofstream(data("IMP0422.cdx"), std::ios::trunc) << "damaged";
  ASSERT_FALSE(fs::exists(data("IMP0122.DBF")));

  EXPECT_TRUE(REORG(dir / "data", 3));

  std::string got = runPython(
      "import dbfread\n"
      "d = dbfread.DBF('" + data("IMP0422.DBF") + "', load=True)\n"
      "print(len(d.records), len(d.deleted), [r['I7_0'] for r in d.records])\n");
  EXPECT_EQ(got, "2 0 [1, 3]\n");
  for (auto f : {"IMP0422.cdx", "IMP0922.cdx", "IMP0922B.cdx", "IMP0922C.cdx", "IMP0122.DBF", "IMP0122.cdx",
                 "IMP2122.cdx", "COD_CONTA.cdx"})
    EXPECT_TRUE(fs::exists(data(f))) << f;
  ASSERT_TRUE(ABERTURA(4));
  EXPECT_TRUE(workAreas().table(4)->seek(std::string("12345678903")));
  EXPECT_FALSE(workAreas().table(4)->seek(std::string("12345678902")));
}

TEST_F(Maintenance, ReorgPutsBackTheTablesThisTerminalHadOpen) {
  ASSERT_TRUE(ABERTURA(9));
  ASSERT_TRUE(ABERTURA(4, true));
  EXPECT_TRUE(REORG(dir / "data", 3));
  ASSERT_NE(workAreas().table(9), nullptr);
  ASSERT_NE(workAreas().table(4), nullptr);
  EXPECT_EQ(workAreas().table(9)->mode(), OpenMode::Shared);
  EXPECT_EQ(workAreas().table(4)->mode(), OpenMode::Exclusive);
  EXPECT_EQ(workAreas().table(9)->indexCount(), 3);
  EXPECT_EQ(workAreas().table(1), nullptr);
}

TEST_F(Maintenance, ReorgWithoutIndexFilesLeavesTheTablesAsTheyAre) {
  make(data("IMP0422.DBF"), *layoutFor(4),
       {{{"CPF", std::string("1")}, {"I7_0", Dec("1")}}, {{"CPF", std::string("1")}, {"I7_0", Dec("2")}}}, {1});
  EXPECT_TRUE(REORG(dir / "data", 3));
  EXPECT_TRUE(files_in(dir / "data") == std::vector<std::string>{"IMP0422.DBF"});
  auto t = mustOpen(data("IMP0422.DBF"));
  EXPECT_EQ(t->recCount(), 2u);
}

TEST_F(Maintenance, ReorgWithAReturnTableHeldElsewhereDeletesNothing) {
  ASSERT_TRUE(ABERTURA(4));
  ASSERT_TRUE(ABERTURA(9));
  workAreas().closeAll();
  std::string index = slurp(data("IMP0922.cdx"));
  Holder other(data("IMP0422.DBF"));
  ASSERT_TRUE(other.opened());
  EXPECT_FALSE(REORG(dir / "data", 3));
  EXPECT_TRUE(noticeShown("", {"IMP0422.DBF não está disponível "}, Box::Error));
  EXPECT_TRUE(fs::exists(data("IMP0422.cdx")));
  EXPECT_EQ(slurp(data("IMP0922.cdx")), index);
}

// ---- work copies ---------------------------------------------------------------------------------

struct CopiesCase {
  const char* nusuat;  // NUSUAT of the register record of the CPF in this terminal's TMP_09
  bool mineKept;
};

class WorkCopies : public Maintenance, public ::testing::WithParamInterface<CopiesCase> {};

TEST_P(WorkCopies, ReindexRemovesOnlyThisTerminalsCopiesNotWaitingForRecovery) {
  make(data("IMP0922.DBF"), *layoutFor(9),
       {{{"CPF", std::string("12345678909")}, {"NUSUAT", std::string(GetParam().nusuat)}},
        {{"CPF", std::string("11111111111")}, {"NUSUAT", std::string("07")}}});
  make(work("TMP_0907.DBF"), *layoutFor(29), {{{"CPF", std::string("12345678909")}}});
  make(work("TMP_0407.DBF"), *layoutFor(24), {{{"CPF", std::string("12345678909")}}});
  std::ofstream(work("TMP_0407.cdx")) << "x";
  std::ofstream(work("TMP_0907B.cdx")) << "x";
  make(work("TMP_0908.DBF"), *layoutFor(29), {{{"CPF", std::string("22222222222")}}});
  std::ofstream(work("TMP_0908.cdx")) << "x";
  std::ofstream(work("tmp_0408.dbf")) << "x";

  rec.answers = {"S"};
  REINDEXA({dir / "data"});

  std::vector<std::string> left = files_in(dir / "work");
  std::vector<std::string> others{"TMP_0908.DBF", "TMP_0908.cdx", "tmp_0408.dbf"};
  std::vector<std::string> mine{"TMP_0407.DBF", "TMP_0407.cdx", "TMP_0907.DBF", "TMP_0907B.cdx"};
  std::vector<std::string> want = others;
  if (GetParam().mineKept) want.insert(want.end(), mine.begin(), mine.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(left, want);
}

INSTANTIATE_TEST_SUITE_P(Recovery, WorkCopies,
                         ::testing::Values(CopiesCase{"07", true}, CopiesCase{"", false}, CopiesCase{"08", false}));

TEST_F(Maintenance, ReindexDropsProgramIndexesOnlyOfTablesNobodyHolds) {
  make(prog("CONFIG.DBF"), *layoutFor(42), {{{"NRO_TERM", std::string("03")}}});
  make(prog("CORES.DBF"), *layoutFor(56), {{{"NRO_TERM", std::string("03")}}});
  std::ofstream(prog("CONFIG.cdx")) << "held";
  std::ofstream(prog("CORES.cdx")) << "free";
  std::ofstream(prog("LIXO.cdx")) << "no table";
  Holder other(prog("CONFIG.DBF"));
  ASSERT_TRUE(other.opened());
  rec.answers = {"S"};
  REINDEXA({dir / "data"});
  EXPECT_EQ(slurp(prog("CONFIG.cdx")), "held");
  EXPECT_FALSE(fs::exists(prog("CORES.cdx")));
  EXPECT_FALSE(fs::exists(prog("LIXO.cdx")));
}

TEST_F(Maintenance, ReorgOfTheProgramFolderAlsoPacksItsTables) {
  storeContext().LOCARQ = storeContext().ARQDEF;
  make(prog("AGENDA.DBF"), *layoutNamed("AGENDA"),
       {{{"NOMEAG", std::string("ANA")}}, {{"NOMEAG", std::string("BIA")}}, {{"NOMEAG", std::string("CAIO")}}}, {1});
  make(prog("IMP0422.DBF"), *layoutFor(4), {{{"CPF", std::string("1")}}, {{"CPF", std::string("2")}}}, {0});
  std::ofstream(prog("IMP0422.cdx")) << "old";

  EXPECT_TRUE(REORG(dir / "prog", 3));
  EXPECT_EQ(mustOpen(prog("AGENDA.DBF"))->recCount(), 3u);  // mode 3: return tables only
  EXPECT_EQ(mustOpen(prog("IMP0422.DBF"))->recCount(), 1u);

  EXPECT_TRUE(REORG(dir / "prog", 4));
  auto agenda = mustOpen(prog("AGENDA.DBF"));
  EXPECT_EQ(agenda->recCount(), 2u);
  std::vector<std::string> names;
  for (agenda->goTop(); !agenda->eof(); agenda->skip()) names.push_back(agenda->str("NOMEAG"));
  EXPECT_EQ(names, (std::vector<std::string>{"ANA", "CAIO"}));
}

TEST_F(Maintenance, ReindexAnsweredNoTouchesNothing) {
  ASSERT_TRUE(ABERTURA(9));
  workAreas().closeAll();
  make(work("TMP_0107.DBF"), *layoutFor(21), {});
  rec.answers = {"N"};
  REINDEXA({dir / "data"});
  EXPECT_TRUE(fs::exists(work("TMP_0107.DBF")));
  EXPECT_TRUE(fs::exists(data("IMP0922.cdx")));
  ASSERT_EQ(rec.notices.size(), 1u);
  EXPECT_EQ(rec.notices[0].box, Box::YesNo);
  EXPECT_EQ(rec.notices[0].lines.back(), "Se equipamento está na rede fique só em um terminal");
}

}  // namespace
}  // namespace tx
