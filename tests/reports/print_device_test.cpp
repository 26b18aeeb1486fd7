// The print device's bytes for row and column moves, overprints, page breaks and pitch codes.
#include <gtest/gtest.h>

#include <functional>

#include "tx/reports/print_device.h"
#include "tx/reports/print_files.h"

namespace tx::reports {
namespace {

struct DeviceCase {
  const char* what;
  std::function<void(PrintDevice&)> write;
  std::string bytes;
};

TEST(PrintDevice, MovesBecomeTheseBytes) {
  const DeviceCase cases[] = {
      {"text at the origin", [](PrintDevice& d) { d.say(0, 0, "AB"); }, "AB"},
      {"a later row: CR LF per row, then blanks", [](PrintDevice& d) { d.say(2, 3, "X"); }, "\r\n\r\n   X"},
      {"a later column on the row: blanks", [](PrintDevice& d) { d.say(0, 0, "AB"); d.say(0, 5, "C"); }, "AB   C"},
      {"an earlier column: CR and blanks, overprinting",
       [](PrintDevice& d) { d.say(0, 5, "ABC"); d.say(0, 6, "_"); }, "     ABC\r      _"},
      {"a row above the current one ends the page",
       [](PrintDevice& d) { d.say(3, 0, "A"); d.say(1, 2, "B"); }, "\r\n\r\n\r\nA\f\r\r\n  B"},
      {"moving to 0,0 after output: FF CR only", [](PrintDevice& d) { d.say(1, 0, "A"); d.moveTo(0, 0); }, "\r\nA\f\r"},
      {"explicit eject", [](PrintDevice& d) { d.say(0, 0, "A"); d.eject(); d.say(0, 0, "B"); }, "A\f\rB"},
      {"pitch codes take no column",
       [](PrintDevice& d) { d.say(0, 0, "A"); d.pitch(true); d.say(0, 1, "B"); d.pitch(false); d.say(0, 3, "C"); },
       "A\x0F" "B\x12 C"},
      {"text in code page 850", [](PrintDevice& d) { d.say(0, 0, "AÇÃO"); }, "A\x80\xC7O"},
      {"position reset without output",
       [](PrintDevice& d) { d.say(5, 0, "A"); d.resetPosition(); d.say(1, 0, "B"); }, "\r\n\r\n\r\n\r\n\r\nA\r\nB"},
  };
  for (const auto& c : cases) {
    PrintDevice d;
    c.write(d);
    EXPECT_EQ(d.bytes(), c.bytes) << c.what;
  }
}

TEST(PrintDevice, TakingTheBytesKeepsThePosition) {
  PrintDevice d;
  d.say(2, 4, "A");
  EXPECT_EQ(d.take(), "\r\n\r\n    A");
  d.say(1, 0, "B");  // above: the next file starts by ending the page
  EXPECT_EQ(d.bytes(), "\f\r\r\nB");
}

TEST(PrintFiles, OnlyATrailingFormFeedBeforeTheLastByteIsDropped) {
  struct Case {
    std::string in, out;
    bool ok;
  } cases[] = {
      {"A\r\n\f\r", "A\r\n \r", true},  // the job does not end with an empty page
      {"A\r\n", "A\r\n", true},
      {"A\f", "A\f", true},             // FF as the last byte is not the rule's
      {"\f\r", " \r", true},
      {"", "", false},                  // nothing to print
  };
  for (auto c : cases) {
    std::string f = c.in;
    EXPECT_EQ(dropTrailingFormFeed(f), c.ok) << c.in;
    EXPECT_EQ(f, c.out);
  }
}

}  // namespace
}  // namespace tx::reports
