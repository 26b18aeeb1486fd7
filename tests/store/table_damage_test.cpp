// Damaged tables: each class of damage gives an error naming the table and the cause, never wrong data.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "catalogue_fixture.h"
#include "store_test_util.h"
#include "tx/store/table.h"

namespace tx {
namespace {

using testing::F;
using testing::ScratchDir;

Layout amounts() {
  Layout l;
  l.name = "D";
  l.fields = {F("CPF", FieldType::Character, 11), F("VALOR", FieldType::Numeric, 10, 2),
              F("DATA", FieldType::Date, 8), F("FLAG", FieldType::Logical, 1)};
  return l;
}

constexpr size_t kHeaderLen = 32 + 4 * 32 + 1;  // 161
constexpr size_t kRecLen = 1 + 11 + 10 + 8 + 1;  // 31
size_t recordAt(int recno) { return kHeaderLen + size_t(recno - 1) * kRecLen; }

std::string readAll(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What happens to a damaged table: refused at the open, or the read stops at the damaged record.
enum class Seen { RefusedAtOpen, ReadStops };

TEST(DamagedTables, EachClassIsReportedNamingTheTableAndTheCause) {
  ScratchDir dir;
  std::string good = dir / "DANO.DBF";
  ASSERT_TRUE(Table::create(good, amounts()));
  {
    auto t = testing::mustOpen(good);
    for (int i = 1; i <= 3; ++i) {
      ASSERT_TRUE(t->tryAppend());
      ASSERT_TRUE(t->put("CPF", std::string(11, char('0' + i))));
      ASSERT_TRUE(t->put("VALOR", testing::Dec("1234.56")));
      ASSERT_TRUE(t->put("DATA", *Date::ymd(2021, 12, 31)));
      ASSERT_TRUE(t->put("FLAG", true));
      ASSERT_TRUE(t->unlock());
    }
  }
  const std::string bytes = readAll(good);
  ASSERT_EQ(bytes.size(), kHeaderLen + 3 * kRecLen + 1);
  auto at = [&](size_t offset, std::string with) {
    std::string b = bytes;
    b.replace(offset, with.size(), with);
    return b;
  };
  struct Case {
    const char* name;
    std::string file;
    Seen seen;
    const char* cause;  // part of the message
  } cases[] = {
      {"record count lowered (a record hidden)", at(4, std::string("\x02\0\0\0", 4)), Seen::RefusedAtOpen,
       "mais registros"},
      {"record count raised", at(4, std::string("\x09\0\0\0", 4)), Seen::RefusedAtOpen, "menos registros"},
      {"file cut inside a record", bytes.substr(0, recordAt(3) + 5), Seen::RefusedAtOpen, "menos registros"},
      {"header length one more", at(8, std::string("\xA2\0", 2)), Seen::RefusedAtOpen, "cabeçalho"},
      {"header length one less", at(8, std::string("\xA0\0", 2)), Seen::RefusedAtOpen, "danificado"},
      {"deletion mark", at(recordAt(2), "X"), Seen::ReadStops, "registro 2, marca de exclusão"},
      {"number text", at(recordAt(2) + 12, "  12a4.56 "), Seen::ReadStops, "registro 2, campo VALOR"},
      {"date text", at(recordAt(2) + 22, "20211340"), Seen::ReadStops, "registro 2, campo DATA"},
      {"logical", at(recordAt(2) + 30, "7"), Seen::ReadStops, "registro 2, campo FLAG"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string p = dir / "RUIM.DBF";
    std::ofstream(p, std::ios::binary | std::ios::trunc) << c.file;
    Status s;
    auto t = Table::open(p, OpenMode::Shared, &s);
    if (c.seen == Seen::RefusedAtOpen) {
      EXPECT_FALSE(t);
      EXPECT_EQ(s.code, Status::Corrupt);
      EXPECT_NE(s.message.find("RUIM.DBF está danificado"), std::string::npos) << s.message;
      EXPECT_NE(s.message.find(c.cause), std::string::npos) << s.message;
      continue;
    }
    ASSERT_TRUE(t) << s.message;
    std::vector<std::string> seen;
    for (t->goTop(); !t->eof(); t->skip()) seen.push_back(t->str("CPF"));
    // the first record, then the read stops: nothing of record 2 or after is given out
    EXPECT_EQ(seen, std::vector<std::string>{std::string(11, '1')});
    Status e = t->readError();
    EXPECT_EQ(e.code, Status::Corrupt);
    EXPECT_NE(e.message.find("RUIM.DBF está danificado"), std::string::npos) << e.message;
    EXPECT_NE(e.message.find(c.cause), std::string::npos) << e.message;
    EXPECT_FALSE(t->goTo(2));
    EXPECT_TRUE(t->goTo(3));  // the sound records around it stay readable
  }
  // the sound table and one that ends without its end mark read whole
  for (const std::string& b : {bytes, bytes.substr(0, bytes.size() - 1)}) {
    std::string p = dir / "BOM.DBF";
    std::ofstream(p, std::ios::binary | std::ios::trunc) << b;
    auto t = testing::mustOpen(p);
    ASSERT_TRUE(t);
    int n = 0;
    for (t->goTop(); !t->eof(); t->skip()) ++n;
    EXPECT_EQ(n, 3);
    EXPECT_TRUE(t->readError());
  }
}

}  // namespace

namespace cattest {

// A catalogued table whose file lacks a field its layout has (renamed by another tool, say):
// the open fails naming the table and the field, instead of reading the field as blank.
TEST_F(StoreFolders, ATableMissingARegistryFieldIsNotOpened) {
  ASSERT_TRUE(ABERTURA(42));
  ASSERT_TRUE(ensureTerminalRecord(42, "05"));
  workAreas().closeAll();
  std::string p = findFile(prog, "CONFIG.DBF");
  ASSERT_FALSE(p.empty());
  std::string b;
  {
    std::ifstream in(p, std::ios::binary);
    b.assign(std::istreambuf_iterator<char>(in), {});
  }
  size_t f = b.find("ROTADOANO");
  ASSERT_NE(f, std::string::npos);
  b.replace(f, 9, "ROTADOXXX");
  std::ofstream(p, std::ios::binary | std::ios::trunc) << b;
  rec.notices.clear();
  EXPECT_FALSE(ABERTURA(42));
  ASSERT_EQ(rec.notices.size(), 1u);
  ASSERT_EQ(rec.notices[0].lines.size(), 2u);
  EXPECT_EQ(rec.notices[0].lines[0], "CONFIG.DBF não está disponível ");
  EXPECT_NE(rec.notices[0].lines[1].find("CONFIG.DBF está danificado: falta o campo ROTADOANO"), std::string::npos)
      << rec.notices[0].lines[1];
}

}  // namespace cattest
}  // namespace tx
