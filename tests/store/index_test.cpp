// Index orders against a sorted model: seek exact and soft, ordered skips, after random changes; key expressions; PT850.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "store_test_util.h"
#include "tx/store/table.h"

namespace tx {
namespace {

using testing::Dec;
using testing::F;
using testing::ScratchDir;

Layout modelLayout() {
  Layout l;
  l.name = "RENDA";
  l.fields = {F("CPF", FieldType::Character, 11), F("QTD", FieldType::Numeric, 4),
              F("VALOR", FieldType::Numeric, 12, 2), F("DT_LC", FieldType::Date, 8),
              F("NOME", FieldType::Character, 200)};
  return l;
}

struct Row {
  std::string cpf;
  int qtd = 0;
  Decimal valor;
  Date dt;
  std::string nome;
  bool deleted = false;
};

std::string pad(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}
std::string str4(int v) {
  std::string t = std::to_string(v);
  return pad(std::string(4 - std::min<size_t>(4, t.size()), ' ') + t, 4);
}
std::string upper(std::string s) {
  for (auto& c : s) c = char(std::toupper((unsigned char)c));
  return s;
}

// Every order of the model table, with the model's idea of its key.
struct OrderDef {
  const char* file;
  const char* expr;
  std::function<std::string(const Row&)> key;  // comparable text
};

std::string numKey(const Decimal& d) {  // order-preserving text for the model
  __int128 u = d.units() + (__int128(1) << 100);
  std::string s;
  for (int i = 0; i < 32; ++i) {
    s += char('0' + int(u % 10));
    u /= 10;
  }
  std::reverse(s.begin(), s.end());
  return s;
}

std::vector<OrderDef> orders() {
  return {
      {"A", "CPF", [](const Row& r) { return pad(r.cpf, 11); }},
      {"B", "CPF+str(QTD,4)", [](const Row& r) { return pad(r.cpf, 11) + str4(r.qtd); }},
      {"C", "VALOR", [](const Row& r) { return numKey(r.valor); }},
      {"D", "DTOS(DT_LC)", [](const Row& r) { return r.dt.stored(); }},
      {"E", "upper(NOME)", [](const Row& r) { return pad(upper(r.nome), 200); }},
  };
}

// Expected record numbers of an order: visible rows sorted by key, then record number.
std::vector<uint32_t> expected(const std::vector<Row>& rows, const OrderDef& o) {
  std::vector<std::pair<std::string, uint32_t>> v;
  for (size_t i = 0; i < rows.size(); ++i)
    if (!rows[i].deleted) v.push_back({o.key(rows[i]), uint32_t(i + 1)});
  std::sort(v.begin(), v.end());
  std::vector<uint32_t> out;
  for (auto& p : v) out.push_back(p.second);
  return out;
}

std::vector<uint32_t> walk(Table& t, bool backward = false) {
  std::vector<uint32_t> out;
  if (backward) {
    for (t.goBottom(); !t.bof() && !t.eof(); t.skip(-1)) out.push_back(t.recNo());
    std::reverse(out.begin(), out.end());
  } else {
    for (t.goTop(); !t.eof(); t.skip()) out.push_back(t.recNo());
  }
  return out;
}

Row randomRow(std::mt19937& rng) {
  Row r;
  r.cpf = std::to_string(10000000000ULL + rng() % 40);  // many duplicates
  r.qtd = int(rng() % 2000) - 999;
  r.valor = Decimal::fromUnits(Decimal::Units(int64_t(rng() % 2000001) - 1000000) * 1000000);  // -10000.00..10000.00
  r.dt = rng() % 10 == 0 ? Date() : *Date::ymd(1990 + int(rng() % 40), 1 + int(rng() % 12), 1 + int(rng() % 28));
  static const char* names[] = {"ana", "Bruno", "carla", "DAVI", "eva", "Zeca", "joao", "Maria"};
  r.nome = std::string(names[rng() % 8]) + " " + std::to_string(rng() % 100);
  return r;
}

void write(Table& t, const Row& r) {
  ASSERT_TRUE(t.put("CPF", r.cpf));
  ASSERT_TRUE(t.put("QTD", Decimal(r.qtd)));
  ASSERT_TRUE(t.put("VALOR", r.valor));
  ASSERT_TRUE(t.put("DT_LC", r.dt));
  ASSERT_TRUE(t.put("NOME", r.nome));
}

void checkAll(Table& t, const std::vector<Row>& rows, std::mt19937& rng) {
  auto defs = orders();
  for (size_t o = 0; o < defs.size(); ++o) {
    t.setOrder(int(o) + 1);
    auto want = expected(rows, defs[o]);
    ASSERT_EQ(walk(t), want) << defs[o].expr;
    ASSERT_EQ(walk(t, true), want) << defs[o].expr << " backwards";
  }
  // seeks on CPF (text, partial), VALOR (number) and DT_LC (date)
  for (int i = 0; i < 60; ++i) {
    Row probe = randomRow(rng);
    struct S { int order; Value v; std::string key; } seeks[] = {
        {1, probe.cpf, pad(probe.cpf, 11)},
        {1, probe.cpf.substr(0, 10), probe.cpf.substr(0, 10)},
        {3, probe.valor, numKey(probe.valor)},
        {4, probe.dt, probe.dt.stored()},
    };
    for (auto& s : seeks) {
      t.setOrder(s.order);
      auto want = expected(rows, defs[s.order - 1]);
      // first row whose key (prefix) >= the sought key
      auto it = std::find_if(want.begin(), want.end(), [&](uint32_t r) {
        return defs[s.order - 1].key(rows[r - 1]).substr(0, s.key.size()) >= s.key;
      });
      bool present = it != want.end() && defs[s.order - 1].key(rows[*it - 1]).compare(0, s.key.size(), s.key) == 0;
      EXPECT_EQ(t.seek(s.v), present);
      if (present) { EXPECT_EQ(t.recNo(), *it); }
      else EXPECT_TRUE(t.eof());
      EXPECT_EQ(t.seek(s.v, true), present);
      if (it == want.end()) { EXPECT_TRUE(t.eof()); }
      else EXPECT_EQ(t.recNo(), *it);
    }
  }
}

class IndexModel : public ::testing::TestWithParam<OpenMode> {};

TEST_P(IndexModel, OrdersFollowRandomAppendsReplacesAndDeletes) {
  ScratchDir dir;
  std::string path = dir / "RENDA.DBF";
  ASSERT_TRUE(Table::create(path, modelLayout()));
  std::mt19937 rng(GetParam() == OpenMode::Shared ? 7 : 11);
  std::vector<Row> rows;
  {
    auto t = testing::mustOpen(path, GetParam());
    for (auto& o : orders()) {
      bool built = false;
      ASSERT_TRUE(t->attachIndex(dir / (std::string("RENDA") + o.file), o.expr, &built));
      EXPECT_TRUE(built);
    }
    for (int round = 0; round < 4; ++round) {
      for (int i = 0; i < 700; ++i) {
        Row r = randomRow(rng);
        ASSERT_TRUE(t->tryAppend());
        write(*t, r);
        ASSERT_TRUE(t->unlock());
        rows.push_back(r);
      }
      for (int i = 0; i < 300; ++i) {
        uint32_t n = 1 + rng() % rows.size();
        ASSERT_TRUE(t->goTo(n));
        ASSERT_TRUE(t->tryLockRecord());
        int what = int(rng() % 3);
        if (what == 0) {
          Row r = randomRow(rng);
          r.deleted = rows[n - 1].deleted;
          write(*t, r);
          rows[n - 1] = r;
        } else if (what == 1) {
          ASSERT_TRUE(t->deleteRecord());
          rows[n - 1].deleted = true;
        } else {
          ASSERT_TRUE(t->recall());
          rows[n - 1].deleted = false;
        }
        ASSERT_TRUE(t->unlock());
      }
      checkAll(*t, rows, rng);
    }
  }
  // what was written is what another open sees (and the index files say the same)
  auto t = testing::mustOpen(path, OpenMode::Shared);
  for (auto& o : orders()) {
    bool built = true;
    ASSERT_TRUE(t->attachIndex(dir / (std::string("RENDA") + o.file), o.expr, &built));
    EXPECT_FALSE(built) << o.expr;
  }
  checkAll(*t, rows, rng);
  // after a pack the record numbers are those of the live rows, in order
  ASSERT_TRUE(t->tryLockTable());
  ASSERT_TRUE(t->pack());
  ASSERT_TRUE(t->unlock());
  std::vector<Row> live;
  for (auto& r : rows)
    if (!r.deleted) live.push_back(r);
  EXPECT_EQ(t->recCount(), live.size());
  checkAll(*t, live, rng);
}

INSTANTIATE_TEST_SUITE_P(Modes, IndexModel, ::testing::Values(OpenMode::Shared, OpenMode::Exclusive));

TEST(Index, KeyExpressionsOfTheCatalogue) {
  ScratchDir dir;
  Layout l;
  l.name = "AG";
  l.fields = {F("CPF", FieldType::Character, 11), F("I7_0", FieldType::Numeric, 4),
              F("HORAG", FieldType::Character, 5), F("DATAG", FieldType::Date, 8),
              F("ATV_BRASIL", FieldType::Character, 1)};
  ASSERT_TRUE(Table::create(dir / "AG.DBF", l));
  auto t = testing::mustOpen(dir / "AG.DBF");
  struct R { const char* cpf; int i7; const char* hora; int y, m, d; const char* atv; };
  R rows[] = {{"222", 12, "09:00", 2022, 3, 1, "S"}, {"111", 3, "09:00", 2021, 12, 31, "N"},
              {"111", 12, "08:30", 2022, 1, 2, "S"}, {"111", -5, "10:00", 2022, 1, 1, "S"}};
  for (auto& r : rows) {
    ASSERT_TRUE(t->tryAppend());
    ASSERT_TRUE(t->put("CPF", std::string(r.cpf)));
    ASSERT_TRUE(t->put("I7_0", Decimal(r.i7)));
    ASSERT_TRUE(t->put("HORAG", std::string(r.hora)));
    ASSERT_TRUE(t->put("DATAG", *Date::ymd(r.y, r.m, r.d)));
    ASSERT_TRUE(t->put("ATV_BRASIL", std::string(r.atv)));
    ASSERT_TRUE(t->unlock());
  }
  struct Case { const char* expr; std::vector<uint32_t> order; Value seek; uint32_t found; } cases[] = {
      {"CPF+str(I7_0,4)", {2, 4, 3, 1}, std::string("111          12"), 3},
      {"cpf + STRZERO(i7_0, 4)", {4, 2, 3, 1}, std::string("111        0003"), 2},
      {"CPF+ATV_BRASIL+DTOS(DATAG)", {2, 4, 3, 1}, std::string("111        S20220102"), 3},
      {"HORAG+DTOC(DATAG)", {3, 1, 2, 4}, std::string("09:0001/03/2022"), 1},
      {"I7_0", {4, 2, 1, 3}, Decimal(12), 1},
      {"DATAG", {2, 4, 3, 1}, *Date::ymd(2022, 1, 1), 4},
  };
  int n = 0;
  for (auto& c : cases) {
    ASSERT_TRUE(t->attachIndex(dir / ("AG" + std::to_string(n++)), c.expr)) << c.expr;
    t->setOrder(t->indexCount());
    EXPECT_EQ(walk(*t), c.order) << c.expr;
    EXPECT_TRUE(t->seek(c.seek)) << c.expr;
    EXPECT_EQ(t->recNo(), c.found) << c.expr;
  }
  for (const char* bad : {"NADA", "CPF+", "STR(CPF)", "CPF+I7_0", "UPPER(DATAG)", "FOO(CPF)", "CPF)"}) {
    Status s = t->attachIndex(dir / "BAD", bad);
    EXPECT_EQ(s.code, Status::Invalid) << bad;
    EXPECT_FALSE(s.message.empty());
  }
}

TEST(Index, Pt850OrdersAccentedNamesWithTheirLetter) {
  ScratchDir dir;
  Layout l;
  l.name = "NOMES";
  l.fields = {F("NOMECONTR", FieldType::Character, 30)};
  ASSERT_TRUE(Table::create(dir / "NOMES.DBF", l));
  auto t = testing::mustOpen(dir / "NOMES.DBF");
  std::vector<std::string> names = {"Zélia", "ângela", "Ana", "çarol", "Carlos", "Édson", "Eduardo", "Ubirajara", "Úrsula", "Bruno", "Ótavio", "Osmar"};
  for (auto& n : names) {
    ASSERT_TRUE(t->tryAppend());
    ASSERT_TRUE(t->put("NOMECONTR", n));
    ASSERT_TRUE(t->unlock());
  }
  ASSERT_TRUE(t->attachIndex(dir / "NOMESB", "UPPER(NOMECONTR)"));
  std::vector<std::string> got;
  for (t->goTop(); !t->eof(); t->skip()) got.push_back(t->str("NOMECONTR"));
  std::vector<std::string> want = {"Ana", "ângela", "Bruno", "Carlos", "çarol", "Édson", "Eduardo", "Osmar", "Ótavio", "Ubirajara", "Úrsula", "Zélia"};
  EXPECT_EQ(got, want);
  EXPECT_TRUE(t->seek(std::string("ÂNGELA")));
  EXPECT_EQ(t->str("NOMECONTR"), "ângela");
  EXPECT_TRUE(t->seek(std::string("ÇARO")));
  EXPECT_EQ(t->str("NOMECONTR"), "çarol");
  EXPECT_FALSE(t->seek(std::string("DA"), true));
  EXPECT_EQ(t->str("NOMECONTR"), "Édson");
}

TEST(Index, FilterAndDeletedRecordsAreHidden) {
  ScratchDir dir;
  Layout l;
  l.name = "F";
  l.fields = {F("CPF", FieldType::Character, 11), F("V", FieldType::Numeric, 5)};
  ASSERT_TRUE(Table::create(dir / "F.DBF", l));
  auto t = testing::mustOpen(dir / "F.DBF");
  for (int i = 1; i <= 10; ++i) {
    ASSERT_TRUE(t->tryAppend());
    ASSERT_TRUE(t->put("CPF", std::string(i % 2 ? "1" : "2")));
    ASSERT_TRUE(t->put("V", Decimal(i)));
    if (i % 3 == 0) { ASSERT_TRUE(t->deleteRecord()); }
    ASSERT_TRUE(t->unlock());
  }
  ASSERT_TRUE(t->attachIndex(dir / "F", "CPF"));
  EXPECT_EQ(walk(*t), (std::vector<uint32_t>{1, 5, 7, 2, 4, 8, 10}));
  t->setOrder(0);
  EXPECT_EQ(walk(*t), (std::vector<uint32_t>{1, 2, 4, 5, 7, 8, 10}));
  t->setFilter([](const Table& x) { return x.num("V") > Decimal(4); });
  EXPECT_EQ(walk(*t), (std::vector<uint32_t>{5, 7, 8, 10}));
  t->setOrder(1);
  EXPECT_TRUE(t->seek(std::string("2")));
  EXPECT_EQ(t->recNo(), 8u);
  t->setShowDeleted(true);
  t->setFilter(nullptr);
  EXPECT_EQ(walk(*t), (std::vector<uint32_t>{1, 3, 5, 7, 9, 2, 4, 6, 8, 10}));
  EXPECT_TRUE(t->goTo(3));  // going to a record by number reaches it even when deleted
  EXPECT_TRUE(t->deleted());
}

}  // namespace
}  // namespace tx
