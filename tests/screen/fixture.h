// Shared set-up of the screen tests: a headless screen installed for each test, fixed today.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tx/screen/colors.h"
#include "tx/screen/get.h"
#include "tx/screen/screen.h"
#include "tx/screen/windows.h"
#include "tx/store/date.h"

namespace tx::screen::testing {

// A field at (row, col) editing `var` with `picture`, `width` characters for text.
inline Get fieldAt(int row, int col, Value* var, std::string picture = "", int width = 0) {
  Get g;
  g.row = row, g.col = col, g.var = var, g.picture = std::move(picture), g.width = width;
  return g;
}

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session = std::make_unique<ScreenSession>(drv);
    tx::setClock(std::make_shared<tx::FixedClock>(*tx::Date::ymd(2022, 4, 29)));
  }
  void TearDown() override {
    session.reset();
    tx::setClock(std::make_shared<tx::SystemClock>());
  }
  Surface& s() { return display().surface(); }
  std::string row(int r) { return s().rowText(r); }
  // Text of a row of the picture shown at the n-th wait for a key.
  std::string shotRow(size_t n, int r) { return drv.shots.at(n).rowText(r); }
  static bool has(const std::string& hay, const std::string& needle) { return hay.find(needle) != std::string::npos; }
  // Whether some row of the picture contains the text.
  static bool shows(const Surface& sf, const std::string& text) {
    for (int r = kMenuRow; r <= kStatusRow; ++r)
      if (sf.rowText(r).find(text) != std::string::npos) return true;
    return false;
  }
  static int rowOf(const Surface& sf, const std::string& text) {
    for (int r = kMenuRow; r <= kStatusRow; ++r)
      if (sf.rowText(r).find(text) != std::string::npos) return r;
    return -99;
  }
  // Column (in characters) where the text starts on a row, or -1.
  static int colOf(const Surface& sf, int r, const std::string& text) {
    std::u32string row = toU32(sf.rowText(r)), t = toU32(text);
    size_t p = row.find(t);
    return p == std::u32string::npos ? -1 : int(p);
  }

  HeadlessDriver drv;
  std::unique_ptr<ScreenSession> session;
};

}  // namespace tx::screen::testing
