#include <gtest/gtest.h>

#include <string>

#include "app/config.h"
#include "app/hit_rects.h"
#include "app/install_state.h"
#include "app/ui_state.h"
#include "install/install_options.h"
#include "render/canvas.h"
#include "render/drawing.h"
#include "tests/render/offscreen_frame.h"
#include "ui/frame.h"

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
  void Draw(DWORD tick = kTick, float scale = 1.0f) {
    if (!frame_.target || DpiScale != scale) {
      ASSERT_TRUE(OpenOffscreen(WindowWidth, WindowHeight + 130, scale, &frame_));
    }
    ASSERT_TRUE(SUCCEEDED(DrawFrameContent(tick)));
    pixels_ = ReadPixels(frame_);
  }
  uint32_t At(float x, float y) const { return PixelAt(pixels_, frame_, x, y, DpiScale); }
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

// The directory text as drawn: ink is the field's dark text, well below the white field in green
// (the faint border and the white stay above 200).
struct FieldInk {
  int end = -1;         // surface column of the rightmost ink in the text band
  long tail = 0;        // ink in the last 40 DIPs before the text's end
  bool below = false;   // ink under the text band, where a second line would fall
  bool leftOfField = false;
};

class DirFieldText : public PanelFrames {
 protected:
  FieldInk Ink(float textEnd) const {
    const float s = DpiScale, w = ContentWidth, h = WindowHeight;
    const auto px = [s](float dip) { return static_cast<int>(10 + dip * s); };
    const auto ink = [&](int x, int y) {
      return 255 - GreenOf(pixels_[static_cast<size_t>(y) * frame_.width + x]);
    };
    FieldInk seen;
    // Up to the folder glyph, which starts 5.5 DIPs into the button at W - 72.
    for (int y = px(h + 41); y < px(h + 65); ++y) {
      for (int x = px(31); x < px(w - 67); ++x)
        if (ink(x, y) > 55 && x > seen.end) seen.end = x;
      for (int x = px(1); x < px(29); ++x) seen.leftOfField = seen.leftOfField || ink(x, y) > 55;
      for (int x = px(textEnd - 40); x <= px(textEnd + 3); ++x)
        if (ink(x, y) > 5) seen.tail += ink(x, y);
    }
    for (int y = px(h + 66); y < px(h + 84); ++y)
      for (int x = px(31); x < px(w - 31); ++x) seen.below = seen.below || ink(x, y) > 55;
    return seen;
  }
};

// A path wider than the field is measured and drawn on one line, so its own end (here always
// "\Lirvox") lands where a short path's end would be drawn, right before the folder button.
TEST_F(DirFieldText, ALongPathShowsItsRealEndOnOneLine) {
  const std::wstring chinese =
      L"D:\\沃澜网络科技有限公司\\实时语音变声软件包\\安装目录与配置文件\\声音模型与音效资源库"
      L"\\用户数据与缓存文件夹\\Lirvox";
  std::wstring latin = L"D:\\Program Files\\Audio Tools";
  while (latin.size() < 160 - 7) latin += L"\\Voice Processing";
  latin = latin.substr(0, 160 - 7) + L"\\Lirvox";
  ASSERT_EQ(chinese.size(), 62u);
  ASSERT_EQ(latin.size(), 160u);
  for (float scale : {1.0f, 1.5f}) {
    SCOPED_TRACE(scale);
    InstallDir = L"D:\\Lirvox";
    Draw(kTick, scale);
    const float shortEnd = 44 + MeasureTextWidth(Text13, InstallDir);
    const FieldInk reference = Ink(shortEnd);
    ASSERT_GT(reference.end, 0);
    ASSERT_FALSE(reference.below);
    const float referenceGap = reference.end - (10 + shortEnd * scale);
    for (const std::wstring* path : {&chinese, static_cast<const std::wstring*>(&latin)}) {
      SCOPED_TRACE(path->size());
      InstallDir = *path;
      Draw(kTick, scale);
      const float end = ContentWidth - 74;  // the field's text end for a path wider than it
      const FieldInk seen = Ink(end);
      EXPECT_FALSE(seen.below) << "no second line under the field";
      EXPECT_TRUE(seen.leftOfField) << "the beginning runs off to the left";
      EXPECT_NEAR(seen.end - (10 + end * scale), referenceGap, 1.5f)
          << "the end lands where the short path's end does";
      EXPECT_NEAR(static_cast<float>(seen.tail), static_cast<float>(reference.tail),
                  0.2f * reference.tail)
          << "and it is the same \\Lirvox";
    }
  }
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
