// Start-up decisions: program folder, terminal number, backup reminder, stored corrections.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "run_program.h"
#include "tx/shell/startup.h"
#include "tx/store/layouts.h"

namespace tx::shell {
namespace {

namespace fs = std::filesystem;

using TempDir = tx::testing::TempFolder;

TEST(Startup, TerminalFromEnvironmentThenArgumentThenPrompt) {
  auto never = [] { return std::string("99"); };
  EXPECT_EQ(resolveTerminal(nullptr, std::string("7"), false, never), "07");
  EXPECT_EQ(resolveTerminal("12", std::string("7"), false, never), "12");
  EXPECT_EQ(resolveTerminal(nullptr, std::nullopt, false, never), "00");  // local drive: no prompt
  EXPECT_EQ(resolveTerminal(nullptr, std::nullopt, true, [] { return std::string(" 5"); }), "05");
  EXPECT_EQ(resolveTerminal(nullptr, std::string("abc"), false, never), "00");
  EXPECT_EQ(resolveTerminal("", std::string("123"), false, never), "00");
}

TEST(Startup, ProgramFolderRule) {
  TempDir env, cwd, xdg;
  // An existing folder named by the environment wins, keeping its case.
  fs::create_directories(env.path / "Escritorio/Dados");
  std::string named = (env.path / "Escritorio/Dados").string();
  EXPECT_EQ(resolveProgramFolder(named.c_str(), cwd.path, xdg.path.c_str(), "/root").path, named);
  // A missing one is reported, and the rule goes on.
  auto r = resolveProgramFolder("/nao/existe", cwd.path, xdg.path.c_str(), "/root");
  EXPECT_EQ(r.warning, "<Dir> /nao/existe não encontrado. Assumindo o padrão!");
  EXPECT_EQ(r.path, (xdg.path / "tx2022").string());
  EXPECT_TRUE(r.isDefault);
  // The current folder when it holds a program folder (CONFIG found whatever its case).
  std::ofstream(cwd.path / "config.dbf") << "x";
  EXPECT_EQ(resolveProgramFolder(nullptr, cwd.path, xdg.path.c_str(), "/root").path, cwd.path.string());
  // No XDG: ~/.local/share.
  TempDir other;
  EXPECT_EQ(resolveProgramFolder(nullptr, other.path, nullptr, "/home/ana").path, "/home/ana/.local/share/tx2022");
}

TEST(Startup, BackupReminderOnlyInFirstHalfOfTheYear) {
  auto d = [](int y, int m, int dd) { return *Date::ymd(y, m, dd); };
  struct Case { Date today, last; int interval; } cases[] = {
      {d(2022, 5, 20), d(2022, 5, 17), 2},  // filing month: every 2 days
      {d(2022, 4, 20), d(2022, 4, 17), 0},  // 3 days < 5
      {d(2022, 4, 20), d(2022, 4, 15), 5},
      {d(2022, 7, 1), d(2021, 1, 1), 0},    // never after June
      {d(2023, 1, 10), d(2022, 1, 1), 0},   // another year
  };
  for (auto& c : cases) EXPECT_EQ(backupReminderInterval(c.today, c.last), c.interval) << c.today.shown();
}

TEST(Startup, OldDueDatesAndDollarAreCorrected) {
  const Layout* define = layoutFor(43);
  ASSERT_NE(define, nullptr);
  Record r(define);
  r.set("VCTO1", *Date::ymd(2022, 4, 29));
  r.set("VAL_DOLAR", *Decimal::parse("4.0301"));
  EXPECT_TRUE(correctDueDates(r));
  EXPECT_EQ(r.date("VCTO1").shown(), "31/05/2022");
  EXPECT_EQ(r.date("VCTO3").shown(), "29/07/2022");
  EXPECT_EQ(r.date("VCTO8").shown(), "30/12/2022");
  EXPECT_FALSE(correctDueDates(r));  // any other value is left unchanged
  EXPECT_TRUE(correctDollar(r));
  EXPECT_EQ(r.num("VAL_DOLAR"), *Decimal::parse("5.5799"));
  EXPECT_FALSE(correctDollar(r));
}

TEST(Startup, OfficialProgramFolderIsNeverTheRoot) {
  EXPECT_EQ(LOCIRPF("/srv/irpf", "/srv/irpf/dados"), "/srv/irpf/dados/");
  EXPECT_EQ(LOCIRPF("/srv/irpf", "   "), "");
  EXPECT_EQ(LOCIRPF("", "/srv/irpf/dados"), "");
}

}  // namespace
}  // namespace tx::shell
