// The uninstaller's pages drawn in whole frames on an off-screen surface: their numbers, the
// rectangles they publish and a few pixels.
#include <gtest/gtest.h>

#include <cmath>

#include "app/config.h"
#include "app/hit_rects.h"
#include "app/notices.h"
#include "app/ui_state.h"
#include "render/drawing.h"
#include "tests/render/offscreen_frame.h"
#include "tests/uninstall_ui/hit_testing.h"
#include "ui/frame.h"
#include "uninstall/plugin_removal.h"
#include "uninstall/removal.h"
#include "uninstall_ui/feedback_page.h"
#include "uninstall_ui/feedback_text.h"
#include "uninstall_ui/uninstall_pages.h"

namespace {

// Draws the feedback, retention, progress and done pages into an off-screen surface and checks the
// rectangles, pixels and numbers that result. The pages take their input from shared globals, so
// the fixture resets these before a test, the test sets the page and state it needs, and Draw
// renders one frame and copies its pixels for At. Rectangles and pixels must be read after Draw,
// since the frame is what writes them. Time enters as a tick argument, which lets blinking and the
// entry animation be checked without waiting.
constexpr DWORD kTick = 9000000;

void ExpectRect(const HitRect& r, int left, int top, int right, int bottom) {
  EXPECT_EQ(r.left, left);
  EXPECT_EQ(r.top, top);
  EXPECT_EQ(r.right, right);
  EXPECT_EQ(r.bottom, bottom);
}

// Each channel may differ by up to 11 from the primary colour set in SetUp, so a red from 219 to
// 241 still passes.
bool IsPrimary(uint32_t p) {
  return std::abs(RedOf(p) - 230) < 12 && std::abs(GreenOf(p) - 25) < 12 &&
         std::abs(BlueOf(p) - 96) < 12;
}

class UninstallPages : public testing::Test {
 protected:
  void SetUp() override {
    LoadSetupConfig();
    ShadowEnabled = false;
    PrimaryColor = Rgb(230, 25, 96);
    SecondaryColor = Rgb(255, 179, 194);
    // The same state that a newly created uninstaller window reaches in uninstall_window_test.cpp.
    UiState = 3;
    UninstallPage = 0;
    FeedbackEditorOpen = FeedbackFocused = false;
    FeedbackText.clear();
    FeedbackCaret = FeedbackAnchor = 0;
    FeedbackError.clear();
    for (bool& r : ReasonSelected) r = false;
    StarRating = 0;
    Hover = HoverFlags{};
    UninstallNotice = Notice{};
    RemovalProgress = 0;
    // Zero means that no entry animation is running, so a done page drawn without setting this
    // appears at its final size.
    DoneSince = 0;
  }
  void TearDown() override { CloseOffscreen(&frame_); }
  // The surface is reopened only when there is none yet or the content size changes; repeated
  // draws of one size within a test share it.
  void Draw(float width, float height, DWORD tick = kTick) {
    WindowWidth = width;
    WindowHeight = height;
    if (!frame_.target || ContentWidth != width || ContentHeight != height) {
      ASSERT_TRUE(OpenOffscreen(width, height, 1.0f, &frame_));
    }
    ASSERT_TRUE(SUCCEEDED(DrawFrameContent(tick)));
    pixels_ = ReadPixels(frame_);
  }
  // Uses the same scale of 1.0 that Draw opens the surface with, so one content unit is one pixel.
  uint32_t At(float x, float y) const { return PixelAt(pixels_, frame_, x, y, 1.0f); }
  OffscreenFrame frame_;
  std::vector<uint32_t> pixels_;
};

TEST_F(UninstallPages, FeedbackPageRectangles) {
  // Filled with non-zero values first, so the zeros expected below prove that the frame itself
  // cleared the buttons of the other pages.
  KeepUsingRect = ContinueUninstallRect = DoneCloseRect = {1, 1, 2, 2};
  Draw(540, 400);
  // Reasons fill two columns 188 apart in rows 30 apart: index 7 is in the right column of the
  // fourth row, at 112 + 3 * 30 = 202.
  ExpectRect(ReasonRects[0], 34, 112, 206, 132);
  ExpectRect(ReasonRects[1], 222, 112, 394, 132);
  ExpectRect(ReasonRects[7], 222, 202, 394, 222);
  // Five stars of 30 stand side by side, 150 in all, centred in the width: (540 - 150) / 2 = 195.
  ExpectRect(StarRects[0], 195, 244, 225, 276);
  ExpectRect(StarRects[4], 315, 244, 345, 276);
  ExpectRect(SubmitButtonRect, 170, 316, 370, 360);
  ExpectRect(CloseButtonRect, 496, 14, 526, 44);
  for (const HitRect* r : {&KeepUsingRect, &ContinueUninstallRect, &DoneCloseRect})
    ExpectRect(*r, 0, 0, 0, 0);
}

TEST_F(UninstallPages, NarrowWindowStarsStartAt125) {
  Draw(400, 400);
  ExpectRect(StarRects[0], 125, 244, 155, 276);
  // Gives a left edge of 222, the same as in the 540 wide window: the reason columns do not move
  // with the width, only the stars do.
  EXPECT_EQ(ReasonRects[1].left + 178 - 172, 228);  // reason text runs to x + 178 = 400
}

TEST_F(UninstallPages, SelectedReasonAndLitStars) {
  ReasonSelected[2] = true;
  StarRating = 3;
  Draw(540, 400);
  // Index 2 opens the second row, from y = 142 to 162; the probe at y = 174 below falls in the
  // third row, on index 4.
  EXPECT_TRUE(IsPrimary(At(36, 144))) << "the selected box is filled with the primary colour";
  EXPECT_FALSE(IsPrimary(At(36, 174))) << "unselected box";
  // Star glyph centres: lit ones are yellow, the others light grey.
  const uint32_t lit = At(195 + 15 + 60, 260), off = At(195 + 15 + 90, 260);
  // The probes are the centres of the third star, x = 270, and the fourth, x = 300. Yellow has far
  // less blue than red, while in grey the two are nearly equal.
  EXPECT_GT(RedOf(lit) - BlueOf(lit), 80);
  EXPECT_LT(std::abs(RedOf(off) - BlueOf(off)), 20);
}

TEST_F(UninstallPages, EditorRectanglesAndCaretBlink) {
  FeedbackEditorOpen = FeedbackFocused = true;
  // The blink phase counts from this tick: shown from 0 to 529 ms, hidden from 530 to 1059, shown
  // again from 1060.
  CaretBlinkStart = kTick;
  Draw(540, 400, kTick + 100);
  ExpectRect(EditorCloseRects[1], 494, 14, 520, 40);
  ExpectRect(FeedbackBoxRect, 24, 56, 516, 296);
  ExpectRect(EditorCloseRects[0], 326, 330, 414, 366);
  ExpectRect(EditorConfirmRect, 424, 330, 512, 366);
  // Placed after the rectangle checks, so those still run where hit-testing is missing.
  if (!LayoutsHitTest()) GTEST_SKIP() << "the caret's place comes from hit-testing, missing here";
  EXPECT_TRUE(IsPrimary(At(38.7f, 75))) << "caret at the start of the empty box";
  Draw(540, 400, kTick + 530);
  EXPECT_FALSE(IsPrimary(At(38.7f, 75))) << "hidden for the next 530 ms";
  Draw(540, 400, kTick + 1060);
  EXPECT_TRUE(IsPrimary(At(38.7f, 75)));
  FeedbackFocused = false;
  // The same tick showed the caret earlier, so only the lost focus can hide it here.
  Draw(540, 400, kTick + 100);
  EXPECT_FALSE(IsPrimary(At(38.7f, 75))) << "no caret without focus";
}

TEST_F(UninstallPages, EditorErrorRestoresTheSharedFormat) {
  FeedbackEditorOpen = true;
  FeedbackText = L"12345";
  FeedbackCaret = FeedbackAnchor = 5;
  FeedbackError = L"请输入文字描述，不要只填数字或字母";
  Draw(540, 400);
  // Other text is drawn with this same format object; an alignment left changed by the error line
  // would shift it.
  EXPECT_EQ(Text12Centered->GetTextAlignment(), DWRITE_TEXT_ALIGNMENT_CENTER);
}

TEST_F(UninstallPages, RetentionPageRectangles) {
  UninstallPage = 1;
  SubmitButtonRect = DoneCloseRect = {1, 1, 2, 2};
  Draw(540, 400);
  ExpectRect(KeepUsingRect, 170, 208, 370, 252);
  ExpectRect(ContinueUninstallRect, 170, 264, 370, 308);
  ExpectRect(SubmitButtonRect, 0, 0, 0, 0);
  ExpectRect(DoneCloseRect, 0, 0, 0, 0);
  ExpectRect(CloseButtonRect, 496, 14, 526, 44);
}

TEST_F(UninstallPages, RemovalNumbers) {
  // The percentage rounds to the nearest whole number, 0.494 giving 49 and 0.495 giving 50, while
  // the bar fills only above 0.01. Between 0.005 and 0.01 the text can therefore say 1 % beside an
  // empty track.
  const struct {
    float p;
    bool filled;
    int percent;
  } cases[] = {{0, false, 0},       {0.004f, false, 0}, {0.006f, false, 1}, {0.01f, false, 1},
               {0.011f, true, 1},   {0.494f, true, 49}, {0.495f, true, 50}, {1.0f, true, 100}};
  for (const auto& c : cases) {
    EXPECT_EQ(RemovalBarFilled(c.p), c.filled) << c.p;
    EXPECT_EQ(RemovalPercent(c.p), c.percent) << c.p;
  }
}

TEST_F(UninstallPages, SpinnerTurnsHalfATurnASecondAtAnyUptime) {
  // One turn takes 2000 ms, or 0.18 degrees per millisecond. The largest tick, 4294967295, leaves
  // 1295 after division by 2000, and 1295 * 0.18 = 233.1.
  const struct {
    DWORD tick;
    float degrees;
  } cases[] = {{0, 0},           {1000, 180},         {1999, 359.82f},       {2000, 0},
               {2500, 90},       {4294966000u, 0},    {4294967000u, 180},    {0xFFFFFFFFu, 233.1f},
               {4000000000u, 0}, {4000000033u, 5.94f}};
  for (const auto& c : cases) EXPECT_NEAR(SpinnerAngle(c.tick), c.degrees, 1e-3f) << c.tick;
  // A frame's worth of time moves the spinner by the same angle after 46 days as after one
  // second: the angle does not go in steps of several frames.
  for (DWORD tick : {1000u, 0xF0000000u, 0xFFFFF000u}) {
    // Adding 360 before the remainder keeps the step positive when the angle passes from 360 to 0
    // between the two ticks; 33 * 0.18 = 5.94.
    const float step = std::fmod(SpinnerAngle(tick + 33) - SpinnerAngle(tick) + 360, 360.0f);
    EXPECT_NEAR(step, 5.94f, 1e-3f) << tick;
  }
}

TEST_F(UninstallPages, ProgressPageBarAndNoCloseCross) {
  UninstallPage = 3;
  CloseButtonRect = {496, 14, 526, 44};
  RemovalProgress = 0.006f;
  Draw(540, 400);
  ExpectRect(CloseButtonRect, 0, 0, 0, 0);
  const uint32_t track = At(45, 316);
  EXPECT_EQ(RedOf(track), 240) << "0.6 % leaves the track unfilled";
  EXPECT_EQ(BlueOf(track), 240);
  RemovalProgress = 1.0f;
  Draw(540, 400);
  // Green tells the two ends of the gradient apart: 93 in #FF5D73 against 179 in #FFB3C2.
  const uint32_t start = At(42, 316), end = At(497, 316);
  EXPECT_GT(RedOf(start), 240);
  EXPECT_LT(GreenOf(start), 130) << "the bar starts at #FF5D73";
  EXPECT_GT(GreenOf(end), 160) << "and reaches #FFB3C2 at the right end";
}

TEST_F(UninstallPages, DoneEntryScale) {
  // Eases from 0 to 1 with no slope at either end.
  auto smooth = [](float v) { return v * v * (3 - 2 * v); };
  EXPECT_FLOAT_EQ(DoneEntryScale(0), 0);
  // The disc grows to 1.15 in 300 ms, then shrinks to 1 in the next 200. At 450 ms the second part
  // is (450 - 300) / 200 = 0.75 done, which gives about 1.023.
  EXPECT_NEAR(DoneEntryScale(250), 1.15f * smooth(250 / 300.0f), 1e-5);
  EXPECT_NEAR(DoneEntryScale(300), 1.15f, 1e-5);
  EXPECT_GT(DoneEntryScale(450), 1.0f);
  EXPECT_LT(DoneEntryScale(450), 1.15f);
  EXPECT_NEAR(DoneEntryScale(450), 1.15f - 0.15f * smooth(0.75f), 1e-5);
  EXPECT_FLOAT_EQ(DoneEntryScale(500), 1.0f);
  EXPECT_FLOAT_EQ(DoneEntryScale(60000), 1.0f);
}

TEST_F(UninstallPages, DonePageEndsItsEntry) {
  UninstallPage = 4;
  DoneSince = kTick;
  Draw(540, 400, kTick + 250);
  EXPECT_EQ(DoneSince, kTick) << "still growing";
  // The button is already in its final place while the disc grows; its rectangle does not follow
  // the entry scale.
  ExpectRect(DoneCloseRect, 195, 256, 345, 300);
  // 600 ms is past the 500 at which the scale settles, so this frame resets DoneSince.
  Draw(540, 400, kTick + 600);
  EXPECT_EQ(DoneSince, 0u);
  // cy = 124: the disc's centre is drawn at full scale.
  EXPECT_GT(AlphaOf(At(270, 100)), 200);
}

// The configured product name, not the default, opens the done page's sentence: the ink of the
// sentence's band spans the centred width of the whole sentence with that name.
TEST_F(UninstallPages, DoneSentenceNamesTheConfiguredProduct) {
  const std::wstring name = L"声澜变声器专业版";
  // Replaces the whole text that SetUp loaded; the next test's SetUp loads it afresh.
  SetupConfig = L"\uFEFF[基本信息]\r\nname=" + name + L"\r\n";
  UninstallPage = 4;
  Draw(540, 400);
  // cy = 124: the sentence is drawn in {0, 212, 540, 232}; row 209 above it holds no ink.
  int left = -1, right = -1;
  for (int x = 0; x < 540; ++x) {
    // Each column is compared with its own clear pixel above the text, so a background that varies
    // across the width does not count as ink.
    const uint32_t clear = At(x + 0.5f, 209.5f);
    for (int y = 212; y < 232; ++y) {
      const uint32_t p = At(x + 0.5f, y + 0.5f);
      const int change = std::abs(RedOf(p) - RedOf(clear)) + std::abs(GreenOf(p) - GreenOf(clear)) +
                         std::abs(BlueOf(p) - BlueOf(clear));
      if (change > 60) {
        if (left < 0) left = x;
        right = x;
        break;
      }
    }
  }
  const float width = MeasureTextWidth(Text13Centered, name + L" 已从您的计算机中完全移除");
  ASSERT_GT(width, 150.0f);
  EXPECT_NEAR(left, 270 - width / 2, 4.0f);
  EXPECT_NEAR(right, 270 + width / 2, 4.0f);
}

// A copy that stayed is named in one line below the sentence, saying why: rights for the common
// folder, a file in use for the user's own; without it the band stays clear.
TEST_F(UninstallPages, DonePageSaysWhenThePluginCopyStayed) {
  UninstallPage = 4;
  // cy = 124: the line is drawn in {0, 234, 540, 252}; row 233 above it holds no ink.
  const auto inkedColumns = [this] {
    // Counts columns, not pixels: the inner loop stops at the first inked row.
    int inked = 0;
    for (int x = 150; x < 390; ++x) {
      const uint32_t clear = At(x + 0.5f, 233.5f);
      for (int y = 236; y < 251; ++y) {
        const uint32_t p = At(x + 0.5f, y + 0.5f);
        if (std::abs(RedOf(p) - RedOf(clear)) + std::abs(GreenOf(p) - GreenOf(clear)) +
                std::abs(BlueOf(p) - BlueOf(clear)) > 60) {
          ++inked;
          break;
        }
      }
    }
    return inked;
  };
  EXPECT_STREQ(PluginKeptLine(PluginKept::kNeedsRights), L"VST3 插件需要管理员权限才能删除，已保留");
  EXPECT_STREQ(PluginKeptLine(PluginKept::kInUse), L"VST3 插件有文件正在使用，无法删除，已保留");
  EXPECT_STREQ(PluginKeptLine(PluginKept::kNo), L"");
  // kNo comes last, which also leaves PluginCopyKept without a kept copy for later tests, as SetUp
  // does not reset it.
  for (const PluginKept kept : {PluginKept::kNeedsRights, PluginKept::kInUse, PluginKept::kNo}) {
    PluginCopyKept = kept;
    Draw(540, 400);
    if (kept != PluginKept::kNo)
      EXPECT_GT(inkedColumns(), 100) << "no line about the kept plug-in";
    else
      EXPECT_EQ(inkedColumns(), 0) << "ink where only the line about the plug-in may be";
    ExpectRect(DoneCloseRect, 195, 256, 345, 300);
  }
}

}  // namespace
