// Secret fields: what is typed never shows in clear, on any picture taken, and never reaches
// the clipboard.
#include "fixture.h"
#include "tx/screen/get.h"

namespace tx::screen {
namespace {
using testing::ScreenTest;
using testing::fieldAt;

TEST_F(ScreenTest, MaskedFieldNeverShowsTheSecret) {
  Value secret = std::string("old"), other = std::string();
  std::vector<Get> gets(2);
  gets[0] = fieldAt(4, 10, &secret, "@ 999999999999");
  gets[0].masked = true;
  gets[1] = fieldAt(5, 10, &other, "", 5);
  display().setClipboard("clip");
  drv.keys({key::CtrlY}).type("314159").keys({key::CtrlC, key::Enter, key::Enter});
  EXPECT_EQ(READ(gets), ReadExit::Saved);
  EXPECT_EQ(std::get<std::string>(secret), "314159");
  ASSERT_FALSE(drv.shots.empty());
  for (const Surface& shot : drv.shots)
    for (int r = 0; r < kRows; ++r) {
      EXPECT_EQ(shot.rowText(r).find("314"), std::string::npos) << r;
      EXPECT_EQ(shot.rowText(r).find("old"), std::string::npos) << r;
    }
  EXPECT_EQ(row(4).substr(10, 6), "******");
  EXPECT_EQ(display().clipboard(), "clip");
  EXPECT_EQ(getDisplay(gets[0]).substr(0, 6), "******");
}

}  // namespace
}  // namespace tx::screen
