// Mutation driver over damaged tables: random bytes of a sound table and its index changed, the
// file cut or lengthened; the engine must report the damage or read every live record, and
// never crash or hang. Usage: store_damage_fuzz [rounds] [seed]
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include "recording_operator.h"
#include "tx/store/table.h"

using namespace tx;

namespace {

std::string readAll(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void writeAll(const std::string& p, const std::string& b) { std::ofstream(p, std::ios::binary | std::ios::trunc) << b; }

uint32_t le(const std::string& b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | uint8_t(b[at + i]);
  return v;
}

std::string mutate(std::string b, std::mt19937& rng) {
  switch (rng() % 4) {
    case 0:  // cut
      if (!b.empty()) b.resize(rng() % b.size());
      break;
    case 1:  // lengthen with text that looks like records
      b += std::string(1 + rng() % 80, rng() % 2 ? ' ' : 'A');
      break;
    default: {  // change a few bytes, the header and the records alike
      int n = 1 + int(rng() % 4);
      for (int i = 0; i < n && !b.empty(); ++i) {
        size_t at = rng() % 3 ? rng() % std::min<size_t>(b.size(), 400) : rng() % b.size();
        b[at] = char(rng() % 3 ? rng() % 256 : " *0.9"[rng() % 5]);
      }
    }
  }
  return b;
}

// Live records as the bytes say, when the header itself is plausible; -1 when it is not.
long liveByBytes(const std::string& b) {
  if (b.size() < 32) return -1;
  uint32_t count = le(b, 4, 4), headerLen = le(b, 8, 2), recLen = le(b, 10, 2);
  if (recLen == 0 || uint64_t(headerLen) + uint64_t(count) * recLen > b.size()) return -1;
  long live = 0;
  for (uint32_t r = 0; r < count; ++r) live += b[headerLen + size_t(r) * recLen] == ' ';
  return live;
}

}  // namespace

int main(int argc, char** argv) {
  long rounds = argc > 1 ? std::atol(argv[1]) : 1000;
  unsigned seed = argc > 2 ? unsigned(std::atol(argv[2])) : 1;
  static RecordingOperator quiet;
  quiet.realPause = false;
  quiet.escAfterPolls = 0;
  setOperator(&quiet);
  char tmpl[] = "/tmp/txfuzzXXXXXX";
  std::string dir = mkdtemp(tmpl);
  std::string path = dir + "/F.DBF", idx = dir + "/F";
  Layout l;
  l.name = "F";
  l.fields = {{"CPF", FieldType::Character, 11, 0}, {"VALOR", FieldType::Numeric, 12, 2},
              {"DATA", FieldType::Date, 8, 0}, {"OK", FieldType::Logical, 1, 0}};
  if (!Table::create(path, l)) return 2;
  {
    Status s;
    auto t = Table::open(path, OpenMode::Shared, &s);
    if (!t || !t->attachIndex(idx, "CPF")) return 2;
    for (int i = 0; i < 40; ++i) {
      if (!t->tryAppend()) return 2;
      // the sound table every round starts from: any refusal ends the run
      if (!t->put("CPF", std::to_string(10000000000LL + i * 7919 % 1000)) ||
          !t->put("VALOR", *Decimal::parse(std::to_string(i) + ".25")) ||
          !t->put("DATA", *Date::ymd(2021, 1 + i % 12, 1 + i % 28)) || !t->put("OK", i % 2 == 0) ||
          (i % 5 == 0 && !t->deleteRecord()) || !t->unlock())
        return 2;
    }
  }
  const std::string table = readAll(path), index = readAll(dir + "/F.cdx");
  writeAll(dir + "/sound.cdx", index);
  std::mt19937 rng(seed);
  long refused = 0, reported = 0, whole = 0, failures = 0;
  for (long round = 0; round < rounds; ++round) {
    bool onIndex = rng() % 4 == 0;
    std::string b = onIndex ? table : mutate(table, rng);
    std::string ix = onIndex ? mutate(index, rng) : index;
    writeAll(path, b);
    writeAll(dir + "/F.cdx", ix);
    alarm(20);  // a hang ends the run
    Status s;
    auto t = Table::open(path, OpenMode::Shared, &s);
    if (!t) {
      ++refused;
      continue;
    }
    // natural order, then the index twice: a walk in index order that meets a record whose key
    // changed with the damage rebuilds the index on the way and may have passed the record's new
    // place already, as when another terminal moves a key behind the cursor; the walk after it
    // reads every live record
    for (int pass : {0, 1, 2}) {
      int order = pass == 0 ? 0 : 1;
      if (pass == 1 && !t->attachIndex(idx, "CPF")) break;
      t->setOrder(order);
      t->clearReadError();
      long n = 0;
      for (t->goTop(); !t->eof() && n <= 100000; t->skip()) ++n;
      if (pass == 1) continue;
      if (!t->readError()) {
        ++reported;
        continue;
      }
      long live = liveByBytes(b);
      if (live >= 0 && n != live) {
        ++failures;
        std::cerr << "round " << round << " pass " << pass << ": " << n << " rows read, " << live
                  << " live records, and no error\n";
        writeAll(dir + "/failed-" + std::to_string(round) + ".DBF", b);
        writeAll(dir + "/failed-" + std::to_string(round) + ".cdx", ix);
      } else {
        ++whole;
      }
    }
  }
  alarm(0);
  std::cout << rounds << " rounds: " << refused << " refused at open, " << reported << " reads reported damage, "
            << whole << " reads whole, " << failures << " silent losses\n";
  if (failures == 0) std::filesystem::remove_all(dir);
  return failures == 0 ? 0 : 1;
}
