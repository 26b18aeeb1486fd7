// Numbered text windows: repeat and colour codes, frames, reopening, recolouring, moving, clipping.
#include "fixture.h"

namespace tx::screen {
namespace {
using testing::ScreenTest;

TEST_F(ScreenTest, RepeatCodeDrawsTheCharacterThatManyTimes) {
  DEFINEJAN(3, 30, 31, 63, 5, 10, 5, 40, 0);
  ABREJAN(3);
  ESCRJAN(3, REP(5) + "─" + "x");
  EXPECT_EQ(toU32(row(5)).substr(10, 7), U"─────x ");
  EXPECT_EQ(window(3)->text, "─────x");
  // A count above 127 is one raw byte, not a UTF-8 character.
  ESCRJAN(3, REP(200) + "=");
  EXPECT_EQ(toU32(window(3)->text).size(), 200u);
}

TEST_F(ScreenTest, ColourCodesSwitchColoursAndTakeNoCell) {
  DEFINEJAN(3, 30, 31, 63, 2, 0, 2, 79, 0);
  ESCRJAN(3, std::string("a") + COR2 + "b" + COR3 + "c" + COR1 + "d");
  EXPECT_EQ(row(2).substr(0, 4), "abcd");
  int attrs[] = {30, 31, 63, 30};
  for (int c = 0; c < 4; ++c) EXPECT_EQ(s().at(2, c).attr, attrs[c]) << c;
  EXPECT_EQ(window(3)->text, "abcd");
  EXPECT_EQ(colors().COR_1_CLI, "GR+/B");
}

TEST_F(ScreenTest, ReopeningAWindowRestoresWhatItFirstCovered) {
  s().write(6, 0, "original text under the window", 7);
  Surface before = s();
  DEFINEJAN(4, 30, 31, 63, 6, 5, 8, 20, 2);
  ABREJAN(4);
  ESCRJAN(4, "first");
  ABREJAN(4);  // again, without closing
  ESCRJAN(4, "second");
  EXPECT_NE(s(), before);
  FECHAJAN(4);
  EXPECT_EQ(s(), before);
  FECHAJAN(4);  // nothing saved any more: no effect
  EXPECT_EQ(s(), before);
}

TEST_F(ScreenTest, FramesOfEachType) {
  DEFINEJAN(5, 30, 31, 63, 5, 10, 8, 20, 1);
  ABREJAN(5);
  // Type 1: frame from (top-1, left-1) to (bottom-1, right-1).
  EXPECT_EQ(s().at(4, 9).ch, U'┌');
  EXPECT_EQ(s().at(4, 19).ch, U'┐');
  EXPECT_EQ(s().at(7, 9).ch, U'└');
  EXPECT_EQ(s().at(7, 19).ch, U'┘');
  EXPECT_EQ(s().at(4, 9).attr, 31);
  FECHAJAN(5);
  DEFINEJAN(5, 30, 31, 63, 5, 10, 8, 20, 2);
  ABREJAN(5);
  EXPECT_EQ(s().at(5, 10).ch, U'┌');
  EXPECT_EQ(s().at(8, 20).ch, U'┘');
}

TEST_F(ScreenTest, TextWrapsAtTheRightLimitOfItsType) {
  struct Case { int type; int wrapCol; } cases[] = {{0, 20}, {1, 18}, {2, 18}};
  for (auto c : cases) {
    DEFINEJAN(6, 30, 31, 63, 10, 11, 14, 20, c.type);
    ESCRJAN(6, "abcdefghijklmnop");
    // Row 10 holds the columns 11 .. wrapCol, the rest continues on row 11 at column 11.
    int first = c.wrapCol - 11 + 1;
    EXPECT_EQ(row(10).substr(11, size_t(first)), std::string("abcdefghijklmnop").substr(0, size_t(first))) << c.type;
    EXPECT_EQ(s().at(11, 11).ch, char32_t("abcdefghijklmnop"[first])) << c.type;
  }
}

TEST_F(ScreenTest, ShadowedWindowDrawsItsShadowAndCloseRemovesIt) {
  Surface before = s();
  DEFINEJAN(7, 30, 31, 63, 10, 10, 12, 20, 7);
  ABREJAN(7);
  ESCRJAN(7, std::string(18, 'x'));  // 9 per row (10..18), two rows
  EXPECT_EQ(s().at(10, 19).ch, U' ');  // first row: no shadow
  EXPECT_EQ(s().at(11, 19).ch, U'░');
  EXPECT_EQ(s().at(11, 20).ch, U'░');
  EXPECT_EQ(s().at(11, 20).attr, 63);
  EXPECT_EQ(s().at(12, 11).ch, U'░');  // the row below, one column right of the left edge
  EXPECT_EQ(s().at(12, 22).ch, U'░');
  FECHAJAN(7);
  EXPECT_EQ(s(), before);
}

TEST_F(ScreenTest, RecolouringUsesTheStoredTextRows) {
  DEFINEJAN(8, 30, 31, 63, 3, 10, 6, 29, 0);  // row width 20
  ESCRJAN(8, "Item um             Item dois           Item tres");
  ESCRATR(8, 2, 1, 79, 9);
  EXPECT_EQ(row(4).substr(10, 9), "Item dois");
  for (int c = 10; c < 19; ++c) EXPECT_EQ(s().at(4, c).attr, 79);
  EXPECT_EQ(s().at(4, 19).attr, 30);
  EXPECT_EQ(s().at(3, 10).attr, 30);
}

TEST_F(ScreenTest, WriteAtRowAndColumnKeepsColours) {
  DEFINEJAN(8, 30, 31, 63, 3, 10, 6, 29, 0);
  ESCRJAN(8, std::string(20, ' '));
  ESCRLCOL(8, 1, 3, "ok");
  EXPECT_EQ(row(3).substr(12, 2), "ok");
  EXPECT_EQ(s().at(3, 12).attr, 30);
  ESCRLCOL(0, 0, 5, "linha");
  EXPECT_EQ(row(24).substr(5, 5), "linha");
}

TEST_F(ScreenTest, MovingIsRefusedAtTheEdges) {
  DEFINEJAN(9, 30, 31, 63, 0, 0, 1, 9, 0);
  ABREJAN(9);
  ESCRJAN(9, "janela");
  MOVEVER(9, 129);  // up at row 0: refused
  MOVEHOR(9, 129);  // left at column 0: refused
  EXPECT_EQ(window(9)->top, 0);
  EXPECT_EQ(window(9)->left, 0);
  MOVEVER(9, 2);
  MOVEHOR(9, 2);
  EXPECT_EQ(window(9)->top, 1);
  EXPECT_EQ(window(9)->left, 1);
  EXPECT_EQ(row(1).substr(1, 6), "janela");
  EXPECT_EQ(row(0).substr(0, 7), std::string(7, ' '));  // the old place was restored
  DEFINEJAN(9, 30, 31, 63, 23, 70, 24, 79, 0);
  MOVEVER(9, 2);
  MOVEHOR(9, 2);
  EXPECT_EQ(window(9)->bottom, 24);
  EXPECT_EQ(window(9)->right, 79);
}

TEST_F(ScreenTest, PredefinedWindowsAndOuterFramesAreClipped) {
  // Windows 1-10 cover rows 1-25 and columns 1-80: one past the grid. A type 1 frame of a
  // window at row 0 lies one row above the grid. Both must stay inside.
  MENS(0, "barra");
  ABREJAN(1);
  ESCRJAN(1, std::string(2000, 'z'));
  EXPECT_EQ(s().at(24, 79).ch, U'z');
  EXPECT_EQ(row(kStatusRow).substr(0, 6), "barra ");  // the window stops at the grid
  EXPECT_EQ(s().at(0, 0).ch, U' ');
  FECHAJAN(1);
  EXPECT_EQ(s().at(24, 79).ch, U' ');
  DEFINEJAN(11, 30, 31, 63, 0, 0, 30, 90, 1);
  ABREJAN(11);
  ESCRJAN(11, std::string(3000, 'y'));
  MOVEVER(11, 2);
  FECHAJAN(11);
  EXPECT_EQ(row(0), std::string(80, ' '));
}

TEST_F(ScreenTest, UndefinedWindowsDoNothing) {
  Surface before = s();
  ABREJAN(77);
  ESCRJAN(77, "x");
  ESCRATR(77, 1, 1, 79, 3);
  MOVEVER(77, 1);
  FECHAJAN(77);
  EXPECT_EQ(s(), before);
  EXPECT_EQ(window(77), nullptr);
}

TEST_F(ScreenTest, PredefinedWindowsAndFill) {
  for (int n = 1; n <= 10; ++n) {
    ASSERT_NE(window(n), nullptr);
    EXPECT_EQ(window(n)->attr1, 48);
    EXPECT_EQ(window(n)->attr2, 112);
    EXPECT_EQ(window(n)->colour2, "N/W");
  }
  REDFATR(0, 1, 30);
  EXPECT_EQ(window(10)->attr1, 30);
  ENCHETELA(U'░', 31);
  EXPECT_EQ(s().at(0, 0).ch, U'░');
  EXPECT_EQ(s().at(24, 79).attr, 31);
  EXPECT_EQ(s().at(kStatusRow, 0).ch, U' ');
}

}  // namespace
}  // namespace tx::screen
