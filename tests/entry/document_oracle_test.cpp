// The document checks against an independent implementation (the npm package validation-br,
// version pinned in oracle/package.json, installed under the build tree on the first run) over
// generated numbers: each valid one and every wrong value of each of its check digits.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "run_program.h"
#include "tx/entry/document_numbers.h"

namespace tx::entry {
namespace {

namespace fs = std::filesystem;
using tx::testing::runProgram;

// Installs the oracle package when it is missing. Returns "" when ready, else why not; sets
// `unreachable` when the npm registry cannot be reached (the only reason to skip).
std::string installOracle(bool& unreachable) {
  unreachable = false;
  fs::path dir = TX_ORACLE_DIR;
  std::error_code ec;
  fs::create_directories(dir, ec);
  // The script runs beside its package, where node finds it.
  for (const char* f : {"package.json", "check.js"}) {
    fs::copy_file(fs::path(TX_ORACLE_SOURCE) / f, dir / f, fs::copy_options::overwrite_existing, ec);
    if (ec) return std::string("cannot copy ") + f + ": " + ec.message();
  }
  if (fs::exists(dir / "node_modules/validation-br/package.json")) return "";
  auto install = runProgram({"npm", "install", "--no-audit", "--no-fund", "--prefix", dir.string()}, true);
  if (install.status == 0 && fs::exists(dir / "node_modules/validation-br/package.json")) return "";
  if (install.status == 127) return "npm is not installed (scripts/deps --test installs it)";
  auto ping = runProgram({"npm", "ping"}, true);
  if (ping.status != 0) unreachable = true;
  return "npm install failed:\n" + install.out;
}

// One valid number of the kind from random base digits, through our own check digits.
std::string validNumber(const std::string& kind, std::mt19937& rng) {
  auto digits = [&](size_t n) {
    std::string s;
    while (true) {
      s.clear();
      for (size_t i = 0; i < n; ++i) s += char('0' + rng() % 10);
      if (s.find_first_not_of(s[0]) != std::string::npos) return s;  // not one repeated digit
    }
  };
  if (kind == "cpf") {
    std::string b = digits(9);
    return b + cpfDigits(b);
  }
  if (kind == "cnpj") {
    std::string b = digits(12);
    return b + cnpjDigits(b);
  }
  if (kind == "caepf") {
    std::string b = digits(12);
    return b + caepfDigits(b);
  }
  std::string b = digits(10);
  return b + (kind == "nit" ? nitDigit(b) : renavamDigit(b));
}

bool ourVerdict(const std::string& kind, const std::string& number) {
  if (kind == "cpf") return VAL_CPF(number, true).ok;
  if (kind == "cnpj") return VAL_CGC(number, true).ok;
  if (kind == "caepf") return VAL_CPF(number, true, CpfMode::Caepf).ok;
  if (kind == "nit") return VAL_NIT(number, 2).ok;
  return VERENAVAM(number).ok;
}

TEST(DocumentOracle, ChecksAgreeWithAnIndependentValidator) {
  bool unreachable = false;
  std::string why = installOracle(unreachable);
  if (unreachable) GTEST_SKIP() << "npm registry unreachable: the document oracle could not be installed\n" << why;
  ASSERT_EQ(why, "");

  struct Kind {
    const char* name;
    size_t checkDigits;
  } kinds[] = {{"cpf", 2}, {"cnpj", 2}, {"caepf", 2}, {"nit", 1}, {"renavam", 1}};
  std::mt19937 rng(20220531);
  std::vector<std::pair<std::string, std::string>> numbers;
  for (const auto& k : kinds) {
    for (int n = 0; n < 600; ++n) {
      std::string valid = validNumber(k.name, rng);
      numbers.emplace_back(k.name, valid);
      // Every other value of each check digit.
      for (size_t pos = valid.size() - k.checkDigits; pos < valid.size(); ++pos)
        for (char d = '0'; d <= '9'; ++d)
          if (d != valid[pos]) {
            std::string wrong = valid;
            wrong[pos] = d;
            if (wrong.find_first_not_of(wrong[0]) != std::string::npos) numbers.emplace_back(k.name, wrong);
          }
    }
  }
  tx::testing::TempFolder tmp("tx-oracle");
  fs::path list = tmp.path / "numbers.txt";
  {
    std::ofstream out(list);
    for (const auto& [kind, number] : numbers) out << kind << ' ' << number << '\n';
  }
  auto run = runProgram({"node", (fs::path(TX_ORACLE_DIR) / "check.js").string(), list.string()}, true);
  ASSERT_EQ(run.status, 0) << run.out;
  std::istringstream verdicts(run.out);
  std::string v;
  size_t i = 0, accepted = 0, disagreements = 0;
  while (std::getline(verdicts, v) && i < numbers.size()) {
    const auto& [kind, number] = numbers[i++];
    bool theirs = v == "1";
    accepted += theirs;
    if (theirs != ourVerdict(kind, number) && ++disagreements <= 10)
      ADD_FAILURE() << kind << " " << number << ": oracle " << theirs;
  }
  EXPECT_EQ(i, numbers.size());
  EXPECT_EQ(disagreements, 0u);
  EXPECT_EQ(accepted, 600u * std::size(kinds));  // exactly the valid ones
  EXPECT_GT(numbers.size(), 30000u);
}

}  // namespace
}  // namespace tx::entry
