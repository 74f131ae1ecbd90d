/*
 * Frames are drawn off screen and judged by the hit rectangles that drawing leaves in globals and
 * by pixels read back. The fixture puts shared globals into a known state, a test changes what it
 * needs, and Draw then renders and takes the snapshot that At samples. UiState picks the page: 0
 * welcome, 1 progress, 2 finish. Rectangles and pixels are results of a draw, so they are read
 * only after one. Tests without the fixture call plain functions and need no surface.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/config.h"
#include "app/hit_rects.h"
#include "app/install_state.h"
#include "app/notices.h"
#include "app/ui_state.h"
#include "install/vst3_plugin.h"
#include "render/canvas.h"
#include "render/drawing.h"
#include "render/welcome_page.h"
#include "tests/render/offscreen_frame.h"
#include "ui/finish_page.h"
#include "ui/frame.h"
#include "ui/install_progress.h"
#include "ui/progress_page.h"

namespace {

constexpr DWORD kTick = 7000000;

void ExpectRect(const HitRect& r, int left, int top, int right, int bottom) {
  EXPECT_EQ(r.left, left);
  EXPECT_EQ(r.top, top);
  EXPECT_EQ(r.right, right);
  EXPECT_EQ(r.bottom, bottom);
}

// Pages drawn in whole frames on an off-screen surface, with the sample's configuration.
class PageFrames : public testing::Test {
 protected:
  // The globals set here outlive a test, so whatever one test changes is put back before the next
  // begins.
  void SetUp() override {
    LoadSetupConfig();
    ShadowEnabled = false;
    UiState = 0;
    LicenseOpen = false;
    LicenseAgreed = true;
    Hover = HoverFlags{};
    InstallNotice = Notice{};
    WindowCreatedTick = kTick;
    PayloadPresent = true;
    PayloadState.store(1);
    PayloadProgress.store(100);
  }
  void TearDown() override { CloseOffscreen(&frame_); }
  void Draw(float width, float height, float scale, DWORD tick = kTick) {
    WindowWidth = width;
    WindowHeight = height;
    // The surface is kept while scale and size match, so the five progress values of one scale
    // share a surface and the move to scale 1.5 opens another.
    if (!frame_.target || DpiScale != scale || ContentWidth != width || ContentHeight != height) {
      ASSERT_TRUE(OpenOffscreen(width, height, scale, &frame_));
    }
    ASSERT_TRUE(SUCCEEDED(DrawFrameContent(tick)));
    pixels_ = ReadPixels(frame_);
  }
  uint32_t At(float x, float y) const { return PixelAt(pixels_, frame_, x, y, DpiScale); }
  OffscreenFrame frame_;
  std::vector<uint32_t> pixels_;
};

TEST_F(PageFrames, WelcomePagePublishesItsHitRectangles) {
  // The button is 240 wide and centred, (540 - 240) / 2 = 150, and its top lies 134 above the
  // bottom, 420 - 134 = 286.
  Draw(540, 420, 1);
  ExpectRect(InstallButtonRect, 150, 286, 390, 330);
  ExpectRect(AgreeCheckRect, 40, 377, 56, 395);
  ExpectRect(CloseButtonRect, 496, 14, 526, 44);
  EXPECT_EQ(LicenseLinkRect.left, 62);
  EXPECT_EQ(LicenseLinkRect.top, 375);
  EXPECT_EQ(LicenseLinkRect.bottom, 397);
  const float link = MeasureTextWidth(Text12, L"安装说明必看");
  // The cast drops the fraction, because hit rectangles hold whole numbers while a measured width
  // need not be whole.
  EXPECT_EQ(LicenseLinkRect.right, static_cast<int>(62 + link + 4));
  const float toggle = MeasureTextWidth(Text12, L"自定义设置");
  ExpectRect(CustomToggleRect, static_cast<int>(540 - 55 - toggle), 375, 500, 397);
}

TEST_F(PageFrames, WelcomePageStaysPutWhileThePanelGrowsTheWindow) {
  // The sample's 420 x 400, with the options panel's 130 DIPs added below.
  WindowWidth = 420;
  WindowHeight = 400;
  // Opened directly, since Draw would make WindowHeight equal to the surface's height. The button
  // must keep to the 400: its top is 400 - 134 = 266, where 530 would give 396.
  ASSERT_TRUE(OpenOffscreen(420, 530, 1.5f, &frame_));
  ASSERT_TRUE(SUCCEEDED(DrawFrameContent(kTick)));
  ExpectRect(InstallButtonRect, 90, 266, 330, 310);
  ExpectRect(AgreeCheckRect, 40, 357, 56, 375);
  ExpectRect(CloseButtonRect, 376, 14, 406, 44);
}

TEST_F(PageFrames, InstallButtonIsGreyWithoutTheAgreement) {
  Draw(420, 400, 1);
  const uint32_t agreed = At(100, 288);  // left end of the pill, clear of the label
  EXPECT_GT(BlueOf(agreed), GreenOf(agreed) + 60) << std::hex << agreed;  // violet
  LicenseAgreed = false;
  Hover.install = true;  // a disabled button ignores the pointer
  Draw(420, 400, 1);
  const uint32_t grey = At(100, 288);
  EXPECT_NEAR(RedOf(grey), GreenOf(grey), 6) << std::hex << grey;
  EXPECT_NEAR(BlueOf(grey), GreenOf(grey), 12) << std::hex << grey;
  EXPECT_GT(RedOf(grey), 190);
  // No shadow strip under a disabled button: the background shows below its edge.
  const uint32_t below = At(110, 313);
  EXPECT_GT(GreenOf(below), 235) << std::hex << below;
}

TEST_F(PageFrames, NoticeShowsUntilItsExpiry) {
  // Counts over the whole band of the notice, because which single pixels the glyphs cover depends
  // on the font.
  auto redPixels = [this] {
    int count = 0;
    for (float x = 0; x < 420; x += 1)
      for (float y = 400 - 164; y < 400 - 142; y += 1) {
        const uint32_t p = At(x, y);
        if (RedOf(p) > 150 && GreenOf(p) < 110 && BlueOf(p) < 110) ++count;
      }
    return count;
  };
  InstallNotice = {L"请先勾选安装说明必看协议", kTick + 3500};
  // The expiry tick itself is already too late: 3499 still shows the notice, 3500 does not.
  Draw(420, 400, 1, kTick + 3499);
  EXPECT_GT(redPixels(), 30);
  Draw(420, 400, 1, kTick + 3500);
  EXPECT_EQ(redPixels(), 0);
}

// With fewer than three dots the version stays whole. In "..." the third dot is at index 2, which
// leaves two dots after the V.
TEST(VersionLabel, CutsBeforeTheThirdDot) {
  const struct {
    const wchar_t* version;
    const wchar_t* label;
  } cases[] = {{L"1.0.0.0", L"V1.0.0"}, {L"5.51", L"V5.51"}, {L"1.2.3.4.5", L"V1.2.3"},
               {L"1.2.3", L"V1.2.3"}, {L"", L"V"}, {L"...", L"V.."}};
  for (const auto& c : cases) EXPECT_EQ(VersionLabelText(c.version), c.label) << c.version;
}

// The wording turns on the payload figure, not on the percent shown: 19 is still preparing, 20 is
// releasing. Once unpacking is over the payload no longer counts, as the case with 3 shows.
TEST(ProgressPage, StatusLineFollowsTheUnpacking) {
  const struct {
    bool unpacking;
    int payload, percent;
    const wchar_t* text;
  } cases[] = {
      {true, 0, 1, L"正在准备安装文件 1%"},   {true, 19, 12, L"正在准备安装文件 12%"},
      {true, 20, 17, L"正在释放安装文件 17%"}, {true, 100, 49, L"正在释放安装文件 49%"},
      {false, 100, 98, L"正在完成安装 98%"},    {false, 3, 100, L"正在完成安装 100%"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ProgressStatusText(c.unpacking, c.payload, c.percent), c.text);
}

// Progress up to 0.002 gives no fill. Above that the width is the share of 420 but at least 4:
// 0.005 would be 2.1 and becomes 4, while 0.01 gives 4.2.
TEST(ProgressPage, FillWidthHasAFloorAndNoneBelowAFifthPercent) {
  const struct {
    float progress, width;
  } cases[] = {{0, 0}, {0.002f, 0}, {0.0021f, 4}, {0.005f, 4}, {0.01f, 4.2f}, {0.5f, 210}, {1, 420}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(ProgressFillWidth(c.progress, 420), c.width) << c.progress;
}

TEST_F(PageFrames, ProgressBarFillCoversItsShareOfTheCard) {
  UiState = 1;
  for (float scale : {1.0f, 1.5f}) {
    for (float shown : {0.0f, 0.01f, 0.25f, 0.5f, 1.0f}) {
      DisplayedProgress = shown;
      Draw(420, 400, scale, kTick);
      // Fill pixels are strong colours (primary to secondary); the track is a pale tint.
      int filled = 0;
      // The surface's margin is 10 pixels at either scale, so only the DIPs are multiplied: at 1.5
      // the row is 10 + 316 * 1.5 = 484.
      const UINT row = static_cast<UINT>(10 + (400 - 84) * scale);
      for (UINT x = 10; x < 10 + 420 * scale; ++x) {
        const uint32_t p = pixels_[row * frame_.width + x];
        // A strong colour has at least one low channel, whereas a pale tint keeps all three high.
        if (std::min({RedOf(p), GreenOf(p), BlueOf(p)}) < 200) ++filled;
      }
      const float expected = ProgressFillWidth(shown, 420) * scale;
      EXPECT_NEAR(filled, expected, 1.5f) << "progress " << shown << " scale " << scale;
    }
  }
}

// Times are in seconds. The first stroke runs from 0.25 to 0.41 and the second from 0.41 to 0.57,
// so at 0.33 the first is half drawn: 0.08 / 0.16.
TEST(FinishBadge, GrowsWithOvershootAndDrawsTheTickInTurn) {
  const FinishBadge start = FinishBadgeAt(0);
  EXPECT_NEAR(start.radius, 0, 1e-4f);
  EXPECT_EQ(start.fade, 0);
  EXPECT_EQ(start.haloAlpha, 0);
  EXPECT_EQ(start.stroke1, 0);
  EXPECT_NEAR(FinishBadgeAt(0.45f).radius, 34, 1e-4f);
  EXPECT_NEAR(FinishBadgeAt(3).radius, 34, 1e-4f);
  EXPECT_GT(FinishBadgeAt(0.33f).radius, 34);  // the "back" ease overshoots before settling
  EXPECT_FLOAT_EQ(FinishBadgeAt(0.25f).fade, 1);
  EXPECT_FLOAT_EQ(FinishBadgeAt(0.125f).fade, 0.5f);
  const struct {
    float e, stroke1, stroke2;
  } strokes[] = {{0.25f, 0, 0}, {0.33f, 0.5f, 0}, {0.41f, 1, 0}, {0.49f, 1, 0.5f}, {0.57f, 1, 1}};
  for (const auto& c : strokes) {
    EXPECT_NEAR(FinishBadgeAt(c.e).stroke1, c.stroke1, 1e-4f) << c.e;
    EXPECT_NEAR(FinishBadgeAt(c.e).stroke2, c.stroke2, 1e-4f) << c.e;
  }
  // The halo pulses every 2.2 s around 0.13.
  EXPECT_NEAR(FinishBadgeAt(2.2f).haloAlpha, 0.13f, 1e-4f);
  // 2.75 / 2.2 is one and a quarter periods, the crest of the wave: 0.13 + 0.05.
  EXPECT_NEAR(FinishBadgeAt(2.75f).haloAlpha, 0.18f, 1e-4f);
}

TEST_F(PageFrames, FinishBadgeIsDrawnAtItsRadius) {
  UiState = 2;
  FinishTick = kTick;
  auto green = [](uint32_t p) { return GreenOf(p) - RedOf(p) > 80; };
  // cx = 210, cy = (400 - 200) / 2 + 34 = 134.
  Draw(420, 400, 1, kTick);
  EXPECT_FALSE(green(At(210, 134)));
  // After 0.45 s the radius is 34, so a point 31 from the centre is inside the badge and one at 37
  // is outside.
  Draw(420, 400, 1, kTick + 450);
  EXPECT_TRUE(green(At(210 - 31, 134)));
  EXPECT_TRUE(green(At(210, 134 + 31)));
  EXPECT_FALSE(green(At(210 - 37, 134)));
  ExpectRect(UseNowButtonRect, 90, 256, 330, 300);
  ExpectRect(CloseButtonRect, 376, 14, 406, 44);
}

// One line under the title says where the plug-in went when hosts that scan only the common
// folder will not find it; a copy in the common folder needs no word.
TEST_F(PageFrames, FinishPageNamesTheUsersOwnPluginFolderOnly) {
  UiState = 2;
  FinishTick = kTick;
  EarlierCopyKept = false;
  // The line's band: cy + 86 to cy + 103, with cy = 134; the label is some 170 DIPs wide.
  const auto darkestInLine = [this] {
    int darkest = 255;
    for (float y = 221; y <= 236; y += 0.5f)
      for (float x = 150; x <= 270; x += 0.5f) darkest = std::min(darkest, GreenOf(At(x, y)));
    return darkest;
  };
  const struct {
    PluginPlace place;
    bool line;
  } cases[] = {{PluginPlace::kPerUser, true}, {PluginPlace::kCommon, false}, {PluginPlace::kNone, false}};
  for (const auto& c : cases) {
    DeployedPluginPlace = c.place;
    Draw(420, 400, 1, kTick + 2000);
    const int darkest = darkestInLine();
    // The muted ink is about (107, 102, 120); the card and its light bubbles are far lighter.
    if (c.line)
      EXPECT_LT(darkest, 160) << static_cast<int>(c.place);
    else
      EXPECT_GT(darkest, 200) << static_cast<int>(c.place);
  }
  // SetUp does not reset this global, so it is left as kNone for the tests that run later.
  DeployedPluginPlace = PluginPlace::kNone;
  // The line moves nothing else: "立即使用" stays where it is pressed.
  ExpectRect(UseNowButtonRect, 90, 256, 330, 300);
}

}  // namespace
