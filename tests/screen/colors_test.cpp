// Colour strings and attribute bytes, colour sets and the CORES record conversion.
#include <gtest/gtest.h>

#include "tx/screen/colors.h"

namespace tx::screen {
namespace {

TEST(Colors, AttributeToColourString) {
  struct Case { int attr; const char* s; } cases[] = {{30, "GR+/B"}, {112, "N/W"}, {79, "W+/R"}, {7, "W/N"},
                                                      {31, "W+/B"},  {63, "W+/BG"}, {15, "W+/N"}, {28, "R+/B"}};
  for (auto& c : cases) EXPECT_EQ(ACHACOR(c.attr), c.s) << c.attr;
}

TEST(Colors, ColourStringRoundTripsForEveryAttribute) {
  for (int a = 0; a < 256; ++a) EXPECT_EQ(colorToAttr(ACHACOR(a)), a) << a;
}

TEST(Colors, ColourStringVariants) {
  struct Case { const char* s; int attr; } cases[] = {
      {"gr+/b", 30}, {"N/W+", 0xF0}, {"R/W*", 0xF4}, {"W/R+", 0xC7}, {"W+/B,N/W", 31},
      {"RB/N", 5},   {"I", 0x70},    {"X", 0},       {"W", 7},       {"", 7}};
  for (auto& c : cases) EXPECT_EQ(colorToAttr(c.s), c.attr) << c.s;
  EXPECT_FALSE(colorToAttr("Q/B"));
  EXPECT_FALSE(colorToAttr("W/ZZ"));
}

}  // namespace
}  // namespace tx::screen
