// The return's menu: which sections each kind of return offers, and the section keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "tx/screen/menu.h"
#include "tx/screen/screen.h"
#include "tx/screen/windows.h"
#include "tx/shell/program.h"

namespace tx::shell {
namespace {

namespace key = screen::key;

std::set<int> sectionsOf(const ReturnMenuCase& c) {
  std::set<int> s;
  for (const auto& g : returnMenu(c))
    for (const auto& it : g.items) s.insert(it.section);
  return s;
}

TEST(ReturnMenu, SectionKeys) {
  struct { int k; int section; } cases[] = {
      {key::F(1), 11},  {key::F(2), 21},  {key::F(3), 31},  {key::F(4), 41},  {key::F(5), 51},
      {key::F(6), 61},  {key::F(7), 71},  {key::F(8), 81},  {key::F(9), 91},  {key::F(10), 72},
      {key::F(11), 62}, {key::Alt | key::F(1), 62}, {key::F(12), 101}, {key::Alt | key::F(2), 101},
      {key::Alt | key::F(3), 56}, {key::Alt | key::F(7), 43}, {key::altLetter(U'X'), 52},
      {key::altLetter(U'Z'), 54}, {key::Enter, 0}, {'x', 0}, {key::Alt | key::F(5), 0}};
  for (const auto& c : cases) EXPECT_EQ(MUDATEL(c.k), c.section) << key::name(c.k);
}

TEST(ReturnMenu, ItemsFollowDependantsAndRuralActivity) {
  const std::set<int> dependantOnly = {13, 14, 22, 85, 86, 87, 88, 94, 95, 96};
  const std::set<int> lcdpr = {107, 108, 109}, abroad = {201, 203, 204, 205, 206};
  struct Case {
    ReturnMenuCase c;
    bool deps, rural, withLcdpr, withAbroad;
  } cases[] = {
      {{false, false, false, false}, false, false, false, false},
      {{true, false, true, true}, true, false, false, false},  // no rural activity: no rural items at all
      {{false, true, false, false}, false, true, false, false},
      {{true, true, true, true}, true, true, true, true},
  };
  for (const auto& k : cases) {
    auto s = sectionsOf(k.c);
    for (int n : {11, 12, 17, 21, 31, 32, 41, 42, 43, 44, 45, 46, 51, 52, 53, 54, 55, 56, 57, 58, 61, 62, 63, 71, 72,
                  81, 82, 83, 84, 91, 92, 93, 111, 112, 120, 121, 122, 123})
      EXPECT_EQ(s.count(n), 1u) << n;
    for (int n : dependantOnly) EXPECT_EQ(s.count(n) > 0, k.deps) << n;
    EXPECT_EQ(s.count(101) > 0, k.rural);
    for (int n : lcdpr) EXPECT_EQ(s.count(n) > 0, k.withLcdpr) << n;
    for (int n : abroad) EXPECT_EQ(s.count(n) > 0, k.withAbroad) << n;
  }
}

TEST(ReturnMenu, MovablesCarryTheirArgumentAndOldStyleNumbers) {
  std::vector<std::string> numbers;
  for (const auto& g : returnMenu({true, false, false, false}))
    for (const auto& it : g.items)
      if (it.section == 82 || it.section == 86) numbers.push_back(sectionNumberInOldStyle(it));
  EXPECT_EQ(numbers, (std::vector<std::string>{"821", "822", "861", "862"}));
}

TEST(ReturnMenu, BarItemsRunTheirSection) {
  screen::HeadlessDriver drv;
  screen::ScreenSession session(drv);
  screen::LMenu menu;
  std::vector<std::pair<int, std::string>> ran;
  buildReturnMenu(menu, {true, true, false, false}, [&](int s, const std::string& a) { ran.emplace_back(s, a); });
  size_t items = 0;
  for (const auto& g : returnMenu({true, true, false, false})) items += g.items.size();
  for (int n = 1001; n < 1001 + int(items) + 20; ++n) {
    screen::LMenuItem* it = menu.find(n);
    if (it && !it->isSub) menu.event(n);
  }
  EXPECT_EQ(ran.size(), items);
  EXPECT_NE(std::find(ran.begin(), ran.end(), std::make_pair(82, std::string("N"))), ran.end());
  EXPECT_NE(std::find(ran.begin(), ran.end(), std::make_pair(101, std::string())), ran.end());
}

// Both styles run the same sections; the text-mode style explains the highlighted item in the
// status bar and gives the status bar back when the menu closes.
TEST(ReturnMenu, TextModeStyleExplainsItsItemsAndRunsTheSameSections) {
  screen::HeadlessDriver drv;
  screen::ScreenSession session(drv);
  const std::string before = programState().OPCIRPF;
  std::vector<std::pair<int, std::string>> ran[2];
  for (int style = 0; style < 2; ++style) {
    programState().OPCIRPF = style ? "N" : "J";
    screen::LMenu menu;
    buildReturnMenu(menu, {true, true, false, false}, [&](int s, const std::string& a) { ran[style].emplace_back(s, a); });
    for (int n = 1001; n < 1200; ++n)
      if (screen::LMenuItem* it = menu.find(n); it && !it->isSub) {
        EXPECT_EQ(it->explanation.empty(), style == 0) << it->prompt;
        menu.event(n);
      }
  }
  EXPECT_EQ(ran[0], ran[1]);
  EXPECT_EQ(sectionOfOldStyleNumber(822), (std::pair<int, std::string>{82, "N"}));
  EXPECT_EQ(sectionOfOldStyleNumber(861), (std::pair<int, std::string>{86, "S"}));
  EXPECT_EQ(sectionOfOldStyleNumber(43), (std::pair<int, std::string>{43, ""}));

  // Alt+B opens the assets group; Down highlights its second item; Esc closes the menu.
  screen::LDialog* d = screen::LDLGSHOW(1, 0, screen::kRows - 1, screen::kCols - 1, "Declaração");
  ASSERT_NE(d, nullptr);
  screen::MENS(0, "F10 menu");
  screen::LMenu menu;
  buildReturnMenu(menu, {true, true, false, false}, [](int, const std::string&) {});
  menu.create();
  drv.keys({screen::Event(key::Down), screen::Event(key::Esc), screen::Event(key::Esc)});
  EXPECT_TRUE(menu.handle(screen::Event(key::altLetter(U'B'))));
  bool explained = false;
  for (const auto& shot : drv.shots)
    for (int r = screen::kMenuRow; r <= screen::kStatusRow; ++r)
      explained = explained || shot.rowText(r).find("[52] Bens (F5) - Somente os bens (Alt X)") != std::string::npos;
  EXPECT_TRUE(explained);
  EXPECT_NE(screen::display().surface().rowText(screen::kStatusRow).find("F10 menu"), std::string::npos);
  d->close();
  programState().OPCIRPF = before;
}

}  // namespace
}  // namespace tx::shell
