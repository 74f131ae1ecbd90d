#include <gtest/gtest.h>

#include "app/config.h"
#include "install/install_options.h"
#include "install/install_state.h"
#include "render/frame.h"
#include "tests/render/offscreen_frame.h"
#include "ui/hit_areas.h"
#include "ui/options_panel.h"
#include "ui/ui_state.h"

namespace {

// Every 280 ms phase at this tick is even, and so is the caret's 530 ms phase.
constexpr DWORD kTick = 280 * 530 * 100;

class PanelFrames : public testing::Test {
 protected:
  void SetUp() override {
    LoadSetupConfig();
    ShadowEnabled = false;
    UiState = 0;
    LicenseOpen = false;
    OptionsPanelOpen = true;
    DirFieldFocused = false;
    DirFieldAttentionUntil = 0;
    Hover = HoverFlags{};
    CreateDesktopShortcut = InstallVst3 = true;
    InstallDir = L"D:\\沃澜网络\\Lirvox";
  }
  void TearDown() override {
    CloseOffscreen(&frame_);
    OptionsPanelOpen = false;
  }
  void Draw(DWORD tick = kTick) {
    if (!frame_.target) {
      ASSERT_TRUE(OpenOffscreen(WindowWidth, WindowHeight + 130, 1.0f, &frame_));
    }
    ASSERT_TRUE(SUCCEEDED(DrawFrameContent(tick)));
    pixels_ = ReadPixels(frame_);
  }
  uint32_t At(float x, float y) const { return PixelAt(pixels_, frame_, x, y, 1.0f); }
  int GreenAt(float x, float y) const { return GreenOf(At(x, y)); }
  OffscreenFrame frame_;
  std::vector<uint32_t> pixels_;
};

void ExpectRect(const HitRect& r, int left, int top, int right, int bottom) {
  EXPECT_EQ(r.left, left);
  EXPECT_EQ(r.top, top);
  EXPECT_EQ(r.right, right);
  EXPECT_EQ(r.bottom, bottom);
}

TEST_F(PanelFrames, Rectangles) {
  Draw();
  ASSERT_EQ(WindowWidth, 420);
  ExpectRect(DirFieldRect, 30, 431, 390, 471);
  ExpectRect(BrowseButtonRect, 348, 435, 380, 467);
  EXPECT_EQ(DesktopOptionRect.left, 30);
  EXPECT_EQ(DesktopOptionRect.top, 482);
  EXPECT_EQ(DesktopOptionRect.bottom, 503);
  EXPECT_GT(Vst3OptionRect.left, DesktopOptionRect.right) << "the VST3 option follows";
  EXPECT_EQ(Vst3OptionRect.left - DesktopOptionRect.right, 20);
  EXPECT_EQ(SupportLinkRect.top, 482);
  EXPECT_EQ(SupportLinkRect.bottom, 505);
  EXPECT_NEAR(SupportLinkRect.right, 390 + 4, 1) << "right-aligned at W - 30";
}

TEST_F(PanelFrames, NothingWhileClosed) {
  OptionsPanelOpen = false;
  DirFieldRect = {};
  Draw();
  EXPECT_EQ(DirFieldRect.right, 0);
}

TEST_F(PanelFrames, BorderBlinksThenFollowsTheFocus) {
  const float x = 200, y = 430.5f;  // the top border, half on this row
  DirFieldAttentionUntil = kTick + 1100;
  Draw(kTick);
  const int strong = GreenAt(x, y);
  Draw(kTick + 280);
  const int faint = GreenAt(x, y);
  EXPECT_LT(strong, faint - 40) << "the two blink phases";
  Draw(kTick + 1100 + 280);
  EXPECT_EQ(GreenAt(x, y), faint) << "blink over, field not focused";
  DirFieldFocused = true;
  Draw(kTick + 1100 + 280);
  EXPECT_EQ(GreenAt(x, y), strong) << "blink over, field focused";
}

TEST_F(PanelFrames, CaretOfAnEmptyFieldAt45) {
  InstallDir.clear();
  DirFieldFocused = true;
  Draw(kTick);
  EXPECT_LT(GreenAt(45.2f, 450), 120) << "caret shown";
  EXPECT_GT(GreenAt(43.5f, 450), 240) << "left of it the white field";
  Draw(kTick + 530);
  EXPECT_GT(GreenAt(45.2f, 450), 240) << "caret phase off";
}

TEST_F(PanelFrames, FolderGlyphFilledAlternate) {
  // Glyph point (100, 500) lies on the folder's left wall, (500, 500) in its hollow.
  const float wallX = 348 + 5.5f + 100 * 21 / 1024.0f, y = 440.5f + 500 * 21 / 1024.0f;
  const float hollowX = 348 + 5.5f + 500 * 21 / 1024.0f;
  Draw();
  EXPECT_NEAR(GreenAt(wallX, y), 133, 30) << "muted";
  EXPECT_GT(GreenAt(hollowX, y), 240) << "the inner figure is a hole";
  Hover.browse = true;
  Draw();
  EXPECT_LT(GreenAt(wallX, y), 90) << "primary when hovered";
  EXPECT_LT(GreenAt(hollowX, y), 240) << "the button's hover fill shows through";
}

}  // namespace
