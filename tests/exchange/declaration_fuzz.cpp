// Mutation fuzzer of the declaration-file, receipt and carnê-leão readers and of the making of a
// return from a declaration file (capital gains included) and from a carnê-leão file. Built with AddressSanitizer and UndefinedBehaviorSanitizer:
//
//   build/declaration_fuzz tests/exchange/corpus SECONDS [SEED]
//
// Each round takes a file of the corpus, spoils it (bytes changed, lines cut, dropped, doubled
// or swapped, the file cut short, NULs and Windows letters put in) and reads it. Besides the
// sanitizers' checks, a return the import accepts must fit the tables' layouts field by field.
// The input of a round that dies is left in declaration_fuzz.crash.
#include <sanitizer/common_interface_defs.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "tx/exchange/carne_leao_file.h"
#include "tx/exchange/import_return.h"
#include "tx/exchange/official_files.h"
#include "tx/store/layouts.h"

namespace {

std::string current;  // the input being read, written out if the round dies

void saveCurrent() {
  std::ofstream("declaration_fuzz.crash", std::ios::binary) << current;
}

std::vector<std::string> splitLines(const std::string& s) {
  std::vector<std::string> out;
  size_t b = 0;
  for (size_t e; (e = s.find('\n', b)) != std::string::npos; b = e + 1) out.push_back(s.substr(b, e - b + 1));
  if (b < s.size()) out.push_back(s.substr(b));
  return out;
}

std::string mutate(std::string s, std::mt19937_64& rng, const std::vector<std::string>& corpus) {
  auto pick = [&](size_t n) { return n ? size_t(rng() % n) : 0; };
  const int rounds = 1 + int(rng() % 8);
  static const char kBytes[] = {'0', '9', ' ', '\n', '\r', '\0', '\xC3', '\xE3', '\x83', 'T', 'S', '1', 'A'};
  for (int i = 0; i < rounds; ++i) {
    switch (rng() % 9) {
      case 0:  // one byte to a chosen character
        if (!s.empty()) s[pick(s.size())] = kBytes[pick(sizeof kBytes)];
        break;
      case 1:  // one byte to anything
        if (!s.empty()) s[pick(s.size())] = char(rng());
        break;
      case 2:  // the file cut short
        s.resize(pick(s.size() + 1));
        break;
      case 3: {  // a line cut
        auto ls = splitLines(s);
        if (ls.empty()) break;
        auto& l = ls[pick(ls.size())];
        l = l.substr(0, pick(l.size() + 1)) + "\n";
        s.clear();
        for (auto& x : ls) s += x;
        break;
      }
      case 4: {  // a line dropped or doubled
        auto ls = splitLines(s);
        if (ls.empty()) break;
        size_t k = pick(ls.size());
        if (rng() % 2) ls.erase(ls.begin() + long(k));
        else ls.insert(ls.begin() + long(k), ls[k]);
        s.clear();
        for (auto& x : ls) s += x;
        break;
      }
      case 5: {  // two lines swapped
        auto ls = splitLines(s);
        if (ls.size() < 2) break;
        std::swap(ls[pick(ls.size())], ls[pick(ls.size())]);
        s.clear();
        for (auto& x : ls) s += x;
        break;
      }
      case 6: {  // a line of another file put in
        const auto& other = corpus[pick(corpus.size())];
        auto ols = splitLines(other);
        auto ls = splitLines(s);
        if (ols.empty()) break;
        ls.insert(ls.begin() + long(pick(ls.size() + 1)), ols[pick(ols.size())]);
        s.clear();
        for (auto& x : ls) s += x;
        break;
      }
      case 7: {  // a record type changed
        auto ls = splitLines(s);
        if (ls.empty()) break;
        auto& l = ls[pick(ls.size())];
        static const char* kTypes[] = {"16", "17", "19", "21", "22", "23", "25", "26", "27", "28", "30", "32",
                                       "34", "35", "38", "39", "40", "42", "45", "47", "49", "58", "59", "80",
                                       "81", "83", "84", "85", "86", "87", "88", "89", "90", "91", "92", "T9",
                                       "HC", "RC", "NC", "VC", "MC", "TC", "60", "61", "62", "63", "64", "65",
                                       "66", "70", "71", "72", "73", "74", "01", "02", "03"};
        if (l.size() >= 2) l.replace(0, 2, kTypes[pick(sizeof kTypes / sizeof *kTypes)]);
        s.clear();
        for (auto& x : ls) s += x;
        break;
      }
      default:  // a run of bytes inserted
        s.insert(pick(s.size() + 1), std::string(1 + pick(40), kBytes[pick(sizeof kBytes)]));
        break;
    }
  }
  return s;
}

// A return the import accepts must fit the tables.
bool fits(const tx::ReturnData& d, std::string& why) {
  for (const auto& [n, records] : d.tables)
    for (const auto& r : records)
      if (!tx::fitsLayout(*tx::layoutFor(n), r, &why)) {
        why = "IMP" + std::to_string(n) + ": " + why;
        return false;
      }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "uso: declaration_fuzz PASTA_DO_CORPUS SEGUNDOS [SEMENTE]\n";
    return 2;
  }
  std::vector<std::string> corpus;
  for (const auto& e : std::filesystem::directory_iterator(argv[1])) {
    std::ifstream in(e.path(), std::ios::binary);
    corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (corpus.empty()) {
    std::cerr << "corpus vazio\n";
    return 2;
  }
  const long seconds = std::stol(argv[2]);
  std::mt19937_64 rng(argc > 3 ? std::stoull(argv[3]) : std::random_device{}());
  __sanitizer_set_death_callback(saveCurrent);

  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  long rounds = 0, accepted = 0, refused = 0;
  while (std::chrono::steady_clock::now() < end) {
    for (int k = 0; k < 50; ++k, ++rounds) {
      current = mutate(corpus[rng() % corpus.size()], rng, corpus);
      tx::exchange::ReceiptFile rec = tx::exchange::readReceiptFile(current, "F.REC");
      if (rec.ok()) (void)tx::exchange::receiptNotes(rec, 2022, rng() % 2);
      tx::exchange::DeclarationFile f = tx::exchange::readDeclarationFile(current, "F.DEC", rng() % 8 == 0);
      tx::exchange::ImportRequest q;
      q.file = &f;
      q.receipt = rec.ok() ? &rec : nullptr;
      q.clock = &tx::clock();
      q.mode = rng() % 8 == 0 ? tx::exchange::ImportMode::PreFilled : tx::exchange::ImportMode::Full;
      q.helpers.ask = [&](const std::vector<std::string>&) { return rng() % 2 == 0; };
      // The same bytes as a carnê-leão export file, applied to a return of its taxpayer.
      tx::exchange::CarneLeaoFile leao = tx::exchange::readCarneLeaoFile(current, "F.TXT", 2021);
      if (leao.ok()) {
        tx::ReturnData d;
        d.cpf = leao.cpf;
        d.add(9);
        d.add(1);
        tx::exchange::applyCarneLeao(leao, d, 2021);
        std::string why;
        if (!fits(d, why)) {
          saveCurrent();
          std::cerr << "um valor do carnê-leão não cabe na tabela: " << why << "\n";
          return 1;
        }
      }
      tx::exchange::ImportResult r = tx::exchange::buildImportedReturn(q);
      if (!r.ok()) {
        ++refused;
        continue;
      }
      ++accepted;
      std::string why;
      if (!fits(r.data, why)) {
        saveCurrent();
        std::cerr << "um valor importado não cabe na tabela: " << why << "\n";
        return 1;
      }
    }
  }
  std::cout << rounds << " arquivos lidos: " << accepted << " aceitos, " << refused << " recusados\n";
  return 0;
}
