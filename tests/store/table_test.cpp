// The table engine seen from outside: create, append, read back (also by python3-dbfread), locks, pack, damage.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "store_test_util.h"
#include "tx/store/codepage.h"
#include "tx/store/table.h"

namespace tx {
namespace {

using testing::Dec;
using testing::F;
using testing::ScratchDir;

Layout allTypes() {
  Layout l;
  l.name = "TIPOS";
  l.fields = {F("CPF", FieldType::Character, 11), F("NOME", FieldType::Character, 60),
              F("VALOR", FieldType::Numeric, 15, 2), F("QTD", FieldType::Numeric, 4),
              F("DT_LC", FieldType::Date, 8), F("ATIVO", FieldType::Logical, 1),
              F("OBS", FieldType::Memo, 10), F("LONGO", FieldType::Character, 512)};
  return l;
}

TEST(Table, WritesEveryFieldTypeAndReadsItBack) {
  ScratchDir dir;
  std::string path = dir / "TIPOS.DBF";
  ASSERT_TRUE(Table::create(path, allTypes()));
  std::string longText(300, 'x');
  longText += "ção";
  longText += std::string(200, 'y');  // 503 characters
  {
    auto t = testing::mustOpen(path);
    ASSERT_TRUE(t);
    struct Row { const char* cpf; const char* nome; const char* valor; int qtd; int y, m, d; bool ativo; std::string obs; };
    std::vector<Row> rows = {
        {"12345678901", "JOÃO DA CONCEIÇÃO", "-1234.56", 7, 2021, 12, 31, true, "primeira linha; segunda ç"},
        {"98765432100", "maria", "99999999999.99", -999, 2022, 5, 31, false, std::string(1500, 'm')},
        {"00000000000", "", "0", 0, 0, 0, 0, false, ""},
    };
    for (auto& r : rows) {
      ASSERT_TRUE(t->tryAppend());
      EXPECT_TRUE(t->put("CPF", std::string(r.cpf)));
      EXPECT_TRUE(t->put("NOME", std::string(r.nome)));
      EXPECT_TRUE(t->put("VALOR", Dec(r.valor)));
      EXPECT_TRUE(t->put("QTD", Decimal(r.qtd)));
      EXPECT_TRUE(t->put("DT_LC", r.y ? *Date::ymd(r.y, r.m, r.d) : Date()));
      EXPECT_TRUE(t->put("ATIVO", r.ativo));
      EXPECT_TRUE(t->put("OBS", r.obs));
      EXPECT_TRUE(t->put("LONGO", &r == &rows[0] ? longText : std::string("curto")));
      ASSERT_TRUE(t->unlock());
    }
    EXPECT_EQ(t->recCount(), 3u);
  }
  auto t = testing::mustOpen(path);
  t->goTo(1);
  EXPECT_EQ(t->str("NOME"), "JOÃO DA CONCEIÇÃO");
  EXPECT_EQ(t->num("VALOR"), Dec("-1234.56"));
  EXPECT_EQ(t->date("DT_LC"), *Date::ymd(2021, 12, 31));
  EXPECT_TRUE(t->logical("ATIVO"));
  EXPECT_EQ(t->str("OBS"), "primeira linha; segunda ç");
  EXPECT_EQ(t->str("LONGO"), longText);
  t->goTo(2);
  EXPECT_EQ(t->str("OBS"), std::string(1500, 'm'));
  EXPECT_EQ(t->num("QTD"), Decimal(-999));

  // the same file through an independent reader
  std::string out = testing::runPython(
      "import dbfread\n"
      "t = dbfread.DBF('" + path + "', encoding='cp850', char_decode_errors='strict')\n"
      "print(t.header.language_driver, hex(t.header.dbversion))\n"
      "for f in t.fields: print(f.name, f.type, f.length, f.decimal_count)\n"
      "for r in t:\n"
      "  print(repr(r['CPF']), repr(r['NOME']), r['VALOR'], r['QTD'], r['DT_LC'], r['ATIVO'], len(r['OBS'] or ''), len(r['LONGO']), repr((r['OBS'] or '')[:26]))\n");
  EXPECT_EQ(out,
            "2 0x83\n"
            "CPF C 11 0\nNOME C 60 0\nVALOR N 15 2\nQTD N 4 0\nDT_LC D 8 0\nATIVO L 1 0\nOBS M 10 0\nLONGO C 512 0\n"
            "'12345678901' 'JOÃO DA CONCEIÇÃO' -1234.56 7 2021-12-31 True 25 503 'primeira linha; segunda ç'\n"
            "'98765432100' 'maria' 99999999999.99 -999 2022-05-31 False 1500 5 'mmmmmmmmmmmmmmmmmmmmmmmmmm'\n"
            "'00000000000' '' 0.0 0 None False 0 5 ''\n");
}

TEST(Table, ValuesThatDoNotFitAreRefused) {
  ScratchDir dir;
  std::string path = dir / "T.DBF";
  ASSERT_TRUE(Table::create(path, allTypes()));
  auto t = testing::mustOpen(path);
  ASSERT_TRUE(t->tryAppend());
  struct Case { const char* field; Value v; } cases[] = {
      {"CPF", std::string("123456789012")},
      {"VALOR", Dec("1234567890123.45")},
      {"QTD", Decimal(10000)},
      {"LONGO", std::string(513, 'a')},
      {"DT_LC", std::string("20220101")},
  };
  for (auto& c : cases) {
    Status s = t->put(c.field, c.v);
    EXPECT_EQ(s.code, Status::Invalid) << c.field;
    EXPECT_FALSE(s.message.empty());
  }
  EXPECT_TRUE(t->put("CPF", std::string("12345678901   ")));  // trailing blanks do not count
  EXPECT_TRUE(t->put("QTD", Decimal(-999)));
  EXPECT_TRUE(t->unlock());
}

TEST(Table, FileNamesAreFoundWithoutRegardToCase) {
  ScratchDir dir;
  Layout l;
  l.name = "IMP09";
  l.fields = {F("CPF", FieldType::Character, 11)};
  ASSERT_TRUE(Table::create(dir / "IMP0922.DBF", l));
  Status s;
  for (const char* n : {"imp0922.dbf", "Imp0922.Dbf", "IMP0922.DBF", "imp0922"}) {
    auto t = Table::open(dir / n, OpenMode::Shared, &s);
    ASSERT_TRUE(t) << n << ": " << s.message;
    bool built = false;
    ASSERT_TRUE(t->attachIndex(dir / "imp0922.CDX", "cpf", &built));
    EXPECT_EQ(built, std::string(n) == "imp0922.dbf");  // only the first open builds it
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "imp0922.CDX"));
  EXPECT_FALSE(std::filesystem::exists(dir / "IMP0922.cdx"));
  EXPECT_EQ(Table::create(dir / "imp0922.dbf", l).code, Status::Invalid);
  auto missing = Table::open(dir / "IMP0199.DBF", OpenMode::Shared, &s);
  EXPECT_FALSE(missing);
  EXPECT_EQ(s.code, Status::NotFound);
}

}  // namespace
}  // namespace tx

namespace tx {
namespace {

Layout small() {
  Layout l;
  l.name = "S";
  l.fields = {testing::F("CPF", FieldType::Character, 11), testing::F("OBS", FieldType::Memo, 10)};
  return l;
}

std::vector<std::string> inOrder(Table& t) {
  std::vector<std::string> v;
  for (t.goTop(); !t.eof(); t.skip()) v.push_back(t.str("CPF"));
  return v;
}

TEST(Table, ZapAndReindexKeepTheTableUsable) {
  testing::ScratchDir dir;
  std::string path = dir / "S.DBF";
  ASSERT_TRUE(Table::create(path, small()));
  auto t = testing::mustOpen(path, OpenMode::Exclusive);
  ASSERT_TRUE(t->attachIndex(dir / "S", "CPF"));
  for (const char* c : {"3", "1", "2"}) {
    ASSERT_TRUE(t->tryAppend());
    ASSERT_TRUE(t->put("CPF", std::string(c)));
    ASSERT_TRUE(t->put("OBS", std::string("nota ") + c));
    ASSERT_TRUE(t->unlock());
  }
  ASSERT_TRUE(t->reindex());
  EXPECT_EQ(inOrder(*t), (std::vector<std::string>{"1", "2", "3"}));
  ASSERT_TRUE(t->seek(std::string("2")));
  EXPECT_EQ(t->str("OBS"), "nota 2");
  ASSERT_TRUE(t->zap());
  EXPECT_EQ(t->recCount(), 0u);
  t->goTop();
  EXPECT_TRUE(t->eof());
  ASSERT_TRUE(t->tryAppend());
  ASSERT_TRUE(t->put("CPF", std::string("9")));
  ASSERT_TRUE(t->unlock());
  t.reset();
  auto again = testing::mustOpen(path);
  bool built = true;
  ASSERT_TRUE(again->attachIndex(dir / "S", "CPF", &built));
  EXPECT_FALSE(built);
  EXPECT_EQ(inOrder(*again), (std::vector<std::string>{"9"}));
  EXPECT_EQ(again->str("OBS"), "");
  EXPECT_EQ(Table::open(path, OpenMode::Shared, nullptr)->zap().code, Status::Busy);  // needs a lock
}

// A terminal that died in the middle of a change leaves the change counter odd: the next open
// rebuilds the indexes instead of trusting them.
TEST(Table, IndexesOfAWriterThatDiedHalfwayAreRebuilt) {
  testing::ScratchDir dir;
  std::string path = dir / "S.DBF";
  ASSERT_TRUE(Table::create(path, small()));
  {
    auto t = testing::mustOpen(path);
    ASSERT_TRUE(t->attachIndex(dir / "S", "CPF"));
    for (const char* c : {"5", "4", "6"}) {
      ASSERT_TRUE(t->tryAppend());
      ASSERT_TRUE(t->put("CPF", std::string(c)));
      ASSERT_TRUE(t->unlock());
    }
  }
  // the record changed on disk, the index not, counter left odd
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    char hdr[32];
    f.read(hdr, 32);
    hdr[16] = char(hdr[16] | 1);
    f.seekp(0);
    f.write(hdr, 32);
    int headerLen = (unsigned char)hdr[8] | ((unsigned char)hdr[9] << 8);
    int recLen = (unsigned char)hdr[10] | ((unsigned char)hdr[11] << 8);
    f.seekp(headerLen + recLen * 1 + 1);  // record 2 ("4") becomes "7"
    f.write("7", 1);
  }
  auto t = testing::mustOpen(path);
  bool built = false;
  ASSERT_TRUE(t->attachIndex(dir / "S", "CPF", &built));
  EXPECT_TRUE(built);
  EXPECT_EQ(inOrder(*t), (std::vector<std::string>{"5", "6", "7"}));
}

// One taxpayer's records deleted in one change among 20,000: exactly those go, for this engine
// and for python3-dbfread; a record of theirs held by another terminal leaves every one in place.
TEST(Table, DeletingATaxpayerMarksOnlyItsRecords) {
  ScratchDir dir;
  std::string path = dir / "IMP02.DBF";
  Layout l;
  l.name = "IMP02";
  l.fields = {F("CPF", FieldType::Character, 11), F("VALOR", FieldType::Numeric, 15, 2)};
  ASSERT_TRUE(Table::create(path, l));
  auto cpfOf = [](int i) {
    char c[12];
    std::snprintf(c, sizeof c, "%011d", (i * 7919) % 4000);  // five records per taxpayer, scattered
    return std::string(c);
  };
  {
    auto t = testing::mustOpen(path, OpenMode::Exclusive);
    ASSERT_TRUE(t->attachIndex(dir / "IMP02", "CPF"));
    for (int i = 0; i < 20000; ++i) {
      ASSERT_TRUE(t->tryAppend());
      ASSERT_TRUE(t->put("CPF", cpfOf(i)));
      ASSERT_TRUE(t->put("VALOR", Decimal(i)));
      ASSERT_TRUE(t->unlock());
    }
  }
  const std::string victim = cpfOf(4321), other = cpfOf(4322), held = cpfOf(17);
  auto t = testing::mustOpen(path);
  ASSERT_TRUE(t->attachIndex(dir / "IMP02", "CPF"));
  auto dbfread = [&](const std::string& cpf) {
    return testing::runPython("import dbfread\n"
                              "t = dbfread.DBF('" + path + "')\n"
                              "print(len(t), sum(1 for r in t if r['CPF'] == '" + cpf + "'))\n");
  };
  uint32_t marked = 0;
  ASSERT_TRUE(t->deleteKey(victim, &marked));
  EXPECT_EQ(marked, 5u);
  EXPECT_FALSE(t->seek(victim));
  ASSERT_TRUE(t->seek(other));
  EXPECT_EQ(dbfread(victim), "19995 0\n");
  ASSERT_TRUE(t->deleteKey(victim, &marked));  // nothing left to mark
  EXPECT_EQ(marked, 0u);

  // another terminal holds one of the records of `held`
  auto second = testing::mustOpen(path);
  ASSERT_TRUE(second->attachIndex(dir / "IMP02", "CPF"));
  ASSERT_TRUE(second->seek(held));
  second->skip(2);
  ASSERT_TRUE(second->tryLockRecord());
  Status busy = t->deleteKey(held, &marked);
  EXPECT_EQ(busy.code, Status::Busy);
  EXPECT_EQ(dbfread(held), "19995 5\n");
  ASSERT_TRUE(second->unlock());
  ASSERT_TRUE(t->deleteKey(held, &marked));
  EXPECT_EQ(marked, 5u);
  EXPECT_EQ(dbfread(held), "19990 0\n");
  // the engine's own walk agrees with the independent reader
  int live = 0;
  for (t->goTop(); !t->eof(); t->skip()) ++live;
  EXPECT_TRUE(t->readError());
  EXPECT_EQ(live, 19990);
}

}  // namespace
}  // namespace tx
