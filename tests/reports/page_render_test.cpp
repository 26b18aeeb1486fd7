// Print files into pages of cells: form feeds, overprints, pitch codes, full pages.
#include <gtest/gtest.h>

#include "tx/reports/page_render.h"

namespace tx::reports {
namespace {

TEST(PageRender, FormFeedStartsAPageAndATrailingOneMakesNoPage) {
  auto pages = paginate("A\r\nB\f\rC\r\n\f\r");
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pageText(pages[0]), "A\nB");
  EXPECT_EQ(pageText(pages[1]), "C");
  // Two form feeds in a row keep the empty page between them.
  EXPECT_EQ(paginate("A\f\fB").size(), 3u);
}

TEST(PageRender, OverprintKeepsBothCharactersAtTheirPlace) {
  auto pages = paginate("ABC\r _");
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].cells.size(), 4u);
  EXPECT_EQ(pages[0].cells[3].ch, "_");
  EXPECT_EQ(pages[0].cells[3].column, 1);
  EXPECT_DOUBLE_EQ(pages[0].cells[3].x, pages[0].cells[1].x);
  EXPECT_EQ(pageText(pages[0]), "A_C");  // the listing shows the last one written
}

TEST(PageRender, TextBeforeAPitchCodeIsKeptAndTheCodeAppliesAfterIt) {
  auto pages = paginate("AB\x0F" "CD\x12" "E");
  ASSERT_EQ(pages.size(), 1u);
  const auto& c = pages[0].cells;
  ASSERT_EQ(c.size(), 5u);
  EXPECT_FALSE(c[0].condensed);
  EXPECT_TRUE(c[2].condensed);
  EXPECT_FALSE(c[4].condensed);
  EXPECT_NEAR(c[2].x, 0.2, 1e-9);             // two normal characters: 2/10 inch
  EXPECT_NEAR(c[4].x, 0.2 + 2.0 / 17, 1e-9);  // then two condensed ones
  EXPECT_EQ(pageText(pages[0]), "ABCDE");
  // The pitch carries over to the next page.
  EXPECT_TRUE(paginate("\x0F" "A\fB")[1].cells[0].condensed);
}

TEST(PageRender, AFullPageContinuesOnTheNext) {
  std::string file;
  for (int i = 0; i < PAGE_ROWS + 2; ++i) file += "L" + std::to_string(i) + "\r\n";
  auto pages = paginate(file);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].rows, PAGE_ROWS);
  EXPECT_EQ(pageText(pages[1]), "L66\nL67");
}

TEST(PageRender, CodePage850TextComesOutAsUtf8) {
  auto pages = paginate("A\x80\xC7O");
  EXPECT_EQ(pageText(pages[0]), "AÇÃO");
}

}  // namespace
}  // namespace tx::reports
