// The box's paragraph layout and point-to-index mapping through the real DirectWrite.
#include <gtest/gtest.h>

#include <string>

#include "app/config.h"
#include "app/ui_state.h"
#include "tests/render/offscreen_frame.h"
#include "tests/uninstall_ui/hit_testing.h"
#include "uninstall_ui/feedback_layout.h"
#include "uninstall_ui/feedback_text.h"

namespace {

class FeedbackLayout : public testing::Test {
 protected:
  void SetUp() override {
    // The layout takes its limits from these globals, so they must agree with the size of the
    // offscreen frame.
    WindowWidth = 540;
    WindowHeight = 400;
    ASSERT_TRUE(OpenOffscreen(540, 400, 1.0f, &frame_));  // the text formats
    FeedbackText.clear();
  }
  void TearDown() override { CloseOffscreen(&frame_); }
  OffscreenFrame frame_;
};

TEST_F(FeedbackLayout, OneEntryPerParagraphFromY66) {
  // The breaks are at 3 and 4 and belong to no entry: the first paragraph covers 0 to 2, the empty
  // one starts at 4, and the last starts at 5.
  FeedbackText = L"第一行\n\nthird";
  FeedbackLines lines;
  ASSERT_TRUE(LayoutFeedbackText(56, ContentWidth - 48, &lines));
  ASSERT_EQ(lines.entries.size(), 3u);
  const struct {
    int start, length;
  } expected[] = {{0, 3}, {4, 0}, {5, 5}};
  // Each paragraph has to begin exactly where the one before it ends, so the expected top grows by
  // the measured heights.
  float y = 66;
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines.entries[i].start, expected[i].start);
    EXPECT_EQ(lines.entries[i].length, expected[i].length);
    EXPECT_FLOAT_EQ(lines.entries[i].top, y);
    EXPECT_GT(lines.entries[i].height, 10) << "an empty paragraph still has a line's height";
    y += lines.entries[i].height;
  }
}

TEST_F(FeedbackLayout, EmptyTextHasOneEmptyLine) {
  FeedbackLines lines;
  ASSERT_TRUE(LayoutFeedbackText(56, ContentWidth - 48, &lines));
  ASSERT_EQ(lines.entries.size(), 1u);
  EXPECT_EQ(lines.entries[0].length, 0);
  // The call takes just the point and works from FeedbackText, not from the lines laid out above.
  EXPECT_EQ(FeedbackIndexAt(POINT{200, 150}), 0);
}

TEST_F(FeedbackLayout, LongParagraphWrapsInsideOneEntry) {
  FeedbackText = std::wstring(90, L'字');
  FeedbackLines lines;
  ASSERT_TRUE(LayoutFeedbackText(56, ContentWidth - 48, &lines));
  ASSERT_EQ(lines.entries.size(), 1u);
  FeedbackLines single;
  FeedbackText = L"字";
  ASSERT_TRUE(LayoutFeedbackText(56, ContentWidth - 48, &single));
  // 90 glyphs of 13 DIPs are 1170 DIPs, and 464 hold 35 whole glyphs, so three lines are needed.
  // The factor 2.5 leaves slack for how line heights add up.
  EXPECT_GE(lines.entries[0].height, 2.5f * single.entries[0].height) << "90 glyphs of 13 DIPs in 464";
}

TEST_F(FeedbackLayout, TrailingBreakAddsAnEmptyLineThatTakesPressesBelow) {
  FeedbackText = L"hello\n";
  FeedbackLines lines;
  ASSERT_TRUE(LayoutFeedbackText(56, ContentWidth - 48, &lines));
  ASSERT_EQ(lines.entries.size(), 2u);
  EXPECT_EQ(lines.entries[1].start, 6);
  EXPECT_EQ(lines.entries[1].length, 0);
  EXPECT_EQ(FeedbackIndexAt(POINT{300, 250}), 6) << "a press far below lands at the very end";
}

TEST_F(FeedbackLayout, IndexAtPoints) {
  FeedbackText = L"hello\nworld";
  FeedbackLines lines;
  ASSERT_TRUE(LayoutFeedbackText(56, ContentWidth - 48, &lines));
  ASSERT_EQ(lines.entries.size(), 2u);
  // The middle of a line keeps the points away from the border between two lines, where rounding
  // to whole pixels could change the answer.
  const float firstMiddle = lines.entries[0].top + lines.entries[0].height / 2;
  const float secondMiddle = lines.entries[1].top + lines.entries[1].height / 2;
  // The break has index 5, so the first line ends at 5 and the second runs from 6 to 11. Above or
  // below the text the nearest line is used and x still counts: x 400 above the first line gives
  // 5, the end of that line.
  const struct {
    const char* what;
    POINT p;
    int index;
  } cases[] = {
      {"left of the text column", {30, static_cast<LONG>(firstMiddle)}, 0},
      {"right of the first line", {400, static_cast<LONG>(firstMiddle)}, 5},
      {"above the first line", {400, 40}, 5},
      {"left on the second line", {24, static_cast<LONG>(secondMiddle)}, 6},
      {"right of the second line", {500, static_cast<LONG>(secondMiddle)}, 11},
      {"below everything", {500, 290}, 11},
  };
  if (!LayoutsHitTest()) {
    // A failed hit test answers the end of the line the point is on.
    EXPECT_EQ(FeedbackIndexAt(POINT{30, static_cast<LONG>(firstMiddle)}), 5);
    EXPECT_EQ(FeedbackIndexAt(POINT{24, static_cast<LONG>(secondMiddle)}), 11);
    GTEST_SKIP() << "this DirectWrite does not hit-test layouts";
  }
  for (const auto& c : cases) EXPECT_EQ(FeedbackIndexAt(c.p), c.index) << c.what;
  // Within the word: the nearer side of the glyph under the point.
  const int inside = FeedbackIndexAt(POINT{50, static_cast<LONG>(firstMiddle)});
  EXPECT_GT(inside, 0);
  EXPECT_LT(inside, 5);
}

TEST_F(FeedbackLayout, TextBelowTheBottomLimitIsKeptButNotLaidOut) {
  // 400 - 104 = 296 is the limit; 30 line breaks reach far below it.
  FeedbackText = std::wstring(30, L'\n') + L"tail";
  FeedbackLines lines;
  ASSERT_TRUE(LayoutFeedbackText(56, ContentWidth - 48, &lines));
  // The text has 31 paragraphs, 30 of them empty, so a smaller number of entries shows that the
  // layout stopped early.
  ASSERT_LT(lines.entries.size(), 31u);
  const FeedbackLine& last = lines.entries.back();
  EXPECT_LT(last.top, 296);
  // Together with the check above, this keeps the last line close to the limit: with a height of
  // 18 its top must lie from 260 up to just below 296. A layout that stopped much too soon would
  // fail here.
  EXPECT_GE(last.top + last.height, 296 - last.height);
  EXPECT_LT(last.start + last.length, static_cast<int>(FeedbackText.size()));
  EXPECT_EQ(FeedbackIndexAt(POINT{300, 295}), last.start + last.length)
      << "the tail cannot be reached with the mouse";
  EXPECT_EQ(FeedbackText.size(), 34u);
}


}  // namespace
