// The navigation table of the screen loop of an open return.
#include <gtest/gtest.h>

#include "tx/entry/screen_navigation.h"
#include "tx/screen/screen.h"

namespace tx::entry {
namespace {

namespace key = screen::key;

TEST(ScreenLoop, NavigationTable) {
  const LoopCase plain{}, rural{true, false, false}, abroad{true, true, false}, fresh{false, false, true};
  struct Case {
    ScreenAt from;
    int k;
    LoopCase c;
    ScreenAt to;
  } cases[] = {
      // keys that name their screen
      {{2, 21}, key::F(1), plain, {1, 11}},
      {{1, 11}, key::F(5), plain, {5, 51}},
      {{1, 11}, key::F(10), plain, {10, 72}},
      {{1, 11}, key::F(11), plain, {11, 62}},
      {{1, 11}, key::Alt | key::F(1), plain, {11, 62}},
      {{1, 11}, key::F(12), plain, {7, 71}},
      {{1, 11}, key::F(12), rural, {12, 101}},
      {{1, 11}, key::Alt | key::F(3), plain, {5, 56}},
      {{1, 11}, key::Alt | key::F(7), plain, {4, 43}},
      // Tab / PgDn: the next screen
      {{1, 11}, key::Tab, plain, {2, 21}},
      {{3, 31}, key::Tab, plain, {3, 32}},
      {{3, 32}, key::PgDn, plain, {4, 41}},
      {{4, 41}, key::Tab, plain, {4, 42}},
      {{4, 43}, key::Tab, plain, {5, 51}},
      {{4, 45}, key::Tab, plain, {4, 45}},
      {{6, 61}, key::Tab, plain, {7, 71}},
      {{6, 61}, key::Tab, fresh, {1, 11}},
      {{7, 71}, key::Tab, plain, {10, 72}},
      {{8, 81}, key::Tab, plain, {7, 71}},
      {{10, 72}, key::Tab, plain, {11, 62}},
      {{11, 62}, key::Tab, plain, {1, 11}},
      {{12, 101}, key::Tab, rural, {13, 102}},
      {{12, 201}, key::Tab, abroad, {14, 203}},
      {{17, 106}, key::Tab, rural, {12, 101}},
      {{22, 54}, key::Tab, plain, {22, 55}},
      {{22, 55}, key::Tab, plain, {6, 61}},
      // Shift+Tab / PgUp: the previous screen
      {{1, 11}, key::BackTab, plain, {11, 62}},
      {{3, 31}, key::BackTab, plain, {2, 21}},
      {{3, 32}, key::PgUp, plain, {3, 31}},
      {{4, 42}, key::BackTab, plain, {3, 31}},
      {{5, 51}, key::BackTab, plain, {4, 43}},
      {{10, 72}, key::BackTab, plain, {7, 71}},
      {{11, 62}, key::BackTab, plain, {10, 72}},
      {{12, 101}, key::BackTab, rural, {11, 62}},
      {{14, 203}, key::BackTab, abroad, {12, 201}},
      {{23, 52}, key::BackTab, plain, {4, 43}},
      {{23, 53}, key::BackTab, plain, {23, 52}},
      // Enter
      {{3, 31}, key::Enter, plain, {3, 32}},
      {{3, 32}, key::Enter, plain, {4, 41}},
      {{6, 61}, key::Enter, fresh, {1, 11}},
      {{1, 11}, key::Enter, plain, {0, 0}},
      // other keys: the following screen, or the end of the loop
      {{4, 41}, 'x', plain, {5, 51}},
      {{11, 62}, 'x', plain, {10, 72}},
      {{11, 62}, 'x', rural, {12, 101}},
      {{17, 106}, 'x', rural, {12, 101}},
      {{7, 71}, 'x', plain, {0, 0}},
      {{10, 72}, 'x', plain, {0, 0}},
  };
  for (const auto& c : cases) {
    ScreenAt got = nextScreen(c.from, c.k, c.c);
    EXPECT_EQ(got, c.to) << "from " << c.from.TELA << "/" << c.from.OPCIR_1 << " with " << key::name(c.k) << ": got "
                         << got.TELA << "/" << got.OPCIR_1;
  }
}

}  // namespace
}  // namespace tx::entry
