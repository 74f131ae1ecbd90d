#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/config.h"
#include "app/hit_rects.h"
#include "app/ui_state.h"
#include "render/canvas.h"
#include "render/drawing.h"
#include "tests/render/offscreen_frame.h"
#include "ui/frame.h"

namespace {

TEST(FrameGeometry, SurfaceAndShadowSizesFollowTheScale) {
  EXPECT_EQ(SurfacePixels(540, 1.5f), 840);
  EXPECT_EQ(SurfacePixels(420, 1.5f), 660);
  EXPECT_EQ(SurfacePixels(420, 1.0f), 440);
  EXPECT_EQ(SurfacePixels(400, 1.25f), 525);
  EXPECT_EQ(ShadowRingCount(1.0f), 11);
  EXPECT_EQ(ShadowRingCount(1.5f), 17);

  const D2D1_MATRIX_3X2_F m = FrameTransform(1.5f);
  // The margin is 10 pixels at every scale, not 10 DIPs.
  EXPECT_FLOAT_EQ(m._11 * 100 + m._31, 160);
  EXPECT_FLOAT_EQ(m._22 * 0 + m._32, 10);
}

TEST(FrameGeometry, ShadowRingsDarkenTowardTheWindowAndSitOneDipLow) {
  const struct {
    int n;
    float scale, alpha, d;
  } cases[] = {
      {11, 1.0f, 0.0016f, 11}, {1, 1.0f, 0.0196f, 1}, {17, 1.5f, (11 - 17 / 1.5f) * 0.0018f + 0.0016f, 17 / 1.5f},
  };
  for (const auto& c : cases) {
    const ShadowRing ring = ShadowRingAt(c.n, c.scale, 540, 420, 4);
    SCOPED_TRACE(c.n);
    EXPECT_NEAR(ring.alpha, c.alpha, 1e-6f);
    EXPECT_EQ(ring.drawn, c.alpha > 0);
    EXPECT_FLOAT_EQ(ring.shape.rect.left, -c.d);
    EXPECT_FLOAT_EQ(ring.shape.rect.top, 1 - c.d);
    EXPECT_FLOAT_EQ(ring.shape.rect.right, 540 + c.d);
    EXPECT_FLOAT_EQ(ring.shape.rect.bottom, 420 + c.d + 1);
    EXPECT_FLOAT_EQ(ring.shape.radiusX, 4 + 0.55f * c.d);
  }
  // At 1.5 the widest ring's alpha is still positive (0.0004): 17 rings are drawn.
  EXPECT_TRUE(ShadowRingAt(17, 1.5f, 540, 420, 4).drawn);
}

TEST(FrameGeometry, BackgroundAxisSpansTheContentCornerToCorner) {
  D2D1_POINT_2F start, end;
  BackgroundAxis(420, 400, &start, &end);
  const float length = 420 * 0.2588f + 400 * 0.9659f;
  EXPECT_NEAR((start.x + end.x) / 2, 210, 1e-3f);
  EXPECT_NEAR((start.y + end.y) / 2, 200, 1e-3f);
  EXPECT_NEAR(std::hypot(end.x - start.x, end.y - start.y), length, 0.05f);
  EXPECT_NEAR((end.x - start.x) / (end.y - start.y), std::tan(15 * 3.14159265f / 180), 1e-3f);
}

TEST(Bubbles, RiseAndFadeOverTheirPeriod) {
  const struct {
    float phase, envelope;
  } envelopes[] = {{0, 0}, {0.075f, 0.1f}, {0.15f, 0.2f}, {0.5f, 0.165f},
                   {0.85f, 0.13f}, {0.925f, 0.065f}, {0.9999f, 0.0000867f}};
  for (const auto& c : envelopes) EXPECT_NEAR(BubbleEnvelope(c.phase), c.envelope, 1e-4f) << c.phase;

  // Bubble 2 (30 %, 55 %, size 12, strength 0.28, period 16 s, offset 3 s) at tick 0.
  BubbleLook look = BubbleAt(1, 0, 0, 400, 300);
  EXPECT_NEAR(look.phase, 3.0f / 16, 1e-6f);
  EXPECT_NEAR(look.centre.x, 120, 1e-4f);
  EXPECT_NEAR(look.centre.y, 165 - 180 * 3.0f / 16, 1e-3f);
  EXPECT_NEAR(look.radius, 6 * (1 - 0.5f * 3.0f / 16), 1e-4f);
  EXPECT_NEAR(look.alpha, BubbleEnvelope(3.0f / 16) * 0.28f / 0.3f, 1e-6f);
  EXPECT_TRUE(BubbleUsesSecondary(1));
  EXPECT_FALSE(BubbleUsesSecondary(0));

  // One period later it is back where it was; a huge tick still gives a phase in [0, 1).
  EXPECT_NEAR(BubbleAt(1, 16000, 0, 400, 300).phase, look.phase, 1e-5f);
  for (int i = 0; i < kBubbleCount; ++i) {
    const float phase = BubbleAt(i, 0xFFFFFFF0u, 0, 400, 300).phase;
    EXPECT_GE(phase, 0);
    EXPECT_LT(phase, 1);
  }
}

TEST(Bubbles, MoveSmoothlyAfterLongUptimeAndAcrossTheWrap) {
  // The clock is the time since the start tick, whatever the tick count's value.
  const struct {
    DWORD start;
    const char* what;
  } starts[] = {{0, "fresh start"},
                {0xC0000000u, "after 37 days of uptime"},
                {0xFFFFF000u, "4 s before the tick count wraps"}};
  for (const auto& s : starts) {
    for (DWORD elapsed : {0u, 5000u, 20000u}) {
      for (int i = 0; i < kBubbleCount; ++i) {
        EXPECT_NEAR(BubbleAt(i, s.start + elapsed, s.start, 400, 300).phase,
                    BubbleAt(i, elapsed, 0, 400, 300).phase, 1e-6f)
            << s.what << ", " << elapsed << " ms, bubble " << i;
      }
    }
  }
  // Over the wrap and late in the tick count, one 33 ms frame moves bubble 2 (16 s period) by
  // 33 / 16000 of its rise: no frozen frames, no jumps.
  for (DWORD tick : {0xFFFFFFF0u, 0xF0000000u}) {
    const DWORD start = tick - 7000;
    const float step = BubbleAt(1, tick + 33, start, 400, 300).phase -
                       BubbleAt(1, tick, start, 400, 300).phase;
    EXPECT_NEAR(step, 33.0f / 16000, 1e-6f) << tick;
  }
}

class FramePixels : public testing::Test {
 protected:
  void SetUp() override {
    SetupConfig.clear();
    DeriveAppearanceValues();
    UiState = 99;  // no page: frame, background and backdrop only
    LicenseOpen = false;
  }
  void TearDown() override {
    CloseOffscreen(&frame_);
    UiState = 0;
  }
  std::vector<uint32_t> Draw(float width, float height, float scale, bool shadow, float radius) {
    ShadowEnabled = shadow;
    CornerRadius = radius;
    EXPECT_TRUE(OpenOffscreen(width, height, scale, &frame_));
    EXPECT_TRUE(SUCCEEDED(DrawFrameContent(123456)));
    return ReadPixels(frame_);
  }
  OffscreenFrame frame_;
};

TEST_F(FramePixels, MarginStaysTransparentWithoutShadow) {
  const std::vector<uint32_t> pixels = Draw(540, 420, 1.5f, false, 4);
  ASSERT_EQ(frame_.width, 840u);
  ASSERT_EQ(frame_.height, 660u);
  for (UINT y = 0; y < frame_.height; ++y)
    for (UINT x = 0; x < frame_.width; ++x) {
      const bool margin = x < 10 || y < 10 || x >= 10 + 810 || y >= 10 + 630;
      if (margin) {
        ASSERT_EQ(AlphaOf(pixels[y * frame_.width + x]), 0) << x << "," << y;
      }
    }
  // The content starts at pixel 10 and ends 20 pixels before the far edges.
  EXPECT_EQ(AlphaOf(pixels[320 * frame_.width + 10]), 255);
  EXPECT_EQ(AlphaOf(pixels[320 * frame_.width + 819]), 255);
  EXPECT_EQ(AlphaOf(pixels[639 * frame_.width + 420]), 255);
}

TEST_F(FramePixels, ShadowDarkensTheMarginTowardTheWindow) {
  const std::vector<uint32_t> pixels = Draw(420, 400, 1, true, 4);
  const UINT mid = 210;
  const int below = AlphaOf(pixels[(10 + 400 + 1) * frame_.width + mid]);
  const int outer = AlphaOf(pixels[(10 + 400 + 8) * frame_.width + mid]);
  EXPECT_GT(below, outer);
  EXPECT_GT(outer, 0);
  // Centred one DIP low: more shadow under the window than above it.
  EXPECT_GT(below, AlphaOf(pixels[(10 - 2) * frame_.width + mid]));
  // The shadow is black-ish: premultiplied colour stays below its alpha.
  EXPECT_LE(BlueOf(pixels[(10 + 400 + 1) * frame_.width + mid]), below);
}

TEST_F(FramePixels, CornersOutsideTheRoundedClipAreTransparent) {
  if (!LayersClip()) GTEST_SKIP() << "this Direct2D draws through pushed layers (Wine 8 d2d1)";
  const std::vector<uint32_t> pixels = Draw(420, 400, 1, false, 8);
  EXPECT_EQ(AlphaOf(pixels[10 * frame_.width + 10]), 0);                  // top left
  EXPECT_EQ(AlphaOf(pixels[10 * frame_.width + 10 + 419]), 0);            // top right
  EXPECT_EQ(AlphaOf(pixels[(10 + 399) * frame_.width + 10 + 419]), 0);    // bottom right
  EXPECT_EQ(AlphaOf(pixels[(10 + 8) * frame_.width + 10 + 8]), 255);      // inside the arc
  EXPECT_EQ(AlphaOf(pixels[210 * frame_.width + 220]), 255);
}

TEST_F(FramePixels, SquareCornersWithRadiusZero) {
  const std::vector<uint32_t> pixels = Draw(420, 400, 1, false, 0);
  EXPECT_EQ(AlphaOf(pixels[10 * frame_.width + 10]), 255);
  EXPECT_EQ(AlphaOf(pixels[(10 + 399) * frame_.width + 10 + 419]), 255);
}

TEST_F(FramePixels, BackgroundIsTheLightInstallGradientAndPinkForTheUninstaller) {
  if (!GradientsBlendTranslucentStops())
    GTEST_SKIP() << "this Direct2D adds translucent gradient stops unblended (Wine 8 d2d1): the "
                    "glows wash the background out to white";
  std::vector<uint32_t> pixels = Draw(420, 400, 1, false, 4);
  const uint32_t install = PixelAt(pixels, frame_, 400, 380, 1);
  EXPECT_GE(BlueOf(install), RedOf(install));  // a violet-white tint
  EXPECT_GT(GreenOf(install), 235);
  CloseOffscreen(&frame_);
  UiState = 3;
  pixels = Draw(420, 400, 1, false, 4);
  const uint32_t uninstall = PixelAt(pixels, frame_, 400, 380, 1);
  EXPECT_GT(RedOf(uninstall), BlueOf(uninstall));
}

// The window's surface (a memory DC with a top-down DIB section) and its DC render target, as the
// window has them; every EndDraw goes through a stand-in that can report a lost device.
class WindowFrames : public testing::Test {
 protected:
  static constexpr uint32_t kUntouched = 0x12345678;
  static int EndDraws;
  static int LostToReport;
  static uint32_t* Bits;
  static size_t BitCount;

  // The real EndDraw; while losses are to be reported the frame's pixels are wiped, as a lost
  // device leaves the surface without the frame.
  static HRESULT EndDrawLosing(ID2D1RenderTarget* target) {
    ++EndDraws;
    const HRESULT hr = target->EndDraw();
    if (LostToReport == 0) return hr;
    --LostToReport;
    std::fill(Bits, Bits + BitCount, kUntouched);
    return D2DERR_RECREATE_TARGET;
  }

  void SetUp() override {
    StartGraphics();
    SetupConfig.clear();
    DeriveAppearanceValues();
    UiState = 99;
    LicenseOpen = false;
    ShadowEnabled = false;
    DpiScale = 1;
    ContentWidth = 60;
    ContentHeight = 40;
    EndDraws = 0;
    LostToReport = 0;
    EndFrameDraw = EndDrawLosing;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = SurfacePixels(ContentWidth, 1);
    info.bmiHeader.biHeight = -SurfacePixels(ContentHeight, 1);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    dc_ = CreateCompatibleDC(nullptr);
    ASSERT_TRUE(bitmap_ && dc_ && bits);
    old_ = SelectObject(dc_, bitmap_);
    width_ = info.bmiHeader.biWidth;
    Bits = static_cast<uint32_t*>(bits);
    BitCount = static_cast<size_t>(width_) * -info.bmiHeader.biHeight;
    std::fill(Bits, Bits + BitCount, kUntouched);
    SurfaceDC = dc_;
    ASSERT_TRUE(CreateFrameTarget());
    CreateDrawingObjects(FrameTarget);
  }
  void TearDown() override {
    EndFrameDraw = real_;
    CreateDrawingObjects(nullptr);
    if (FrameTarget) FrameTarget->Release();
    FrameTarget = nullptr;
    SurfaceDC = nullptr;
    if (dc_) SelectObject(dc_, old_), DeleteDC(dc_);
    if (bitmap_) DeleteObject(bitmap_);
    UiState = 0;
  }
  // The surface pixel in the middle of the content.
  uint32_t Middle() const { return Bits[(10 + 20) * static_cast<size_t>(width_) + 10 + 30]; }

  HRESULT (*const real_)(ID2D1RenderTarget*) = EndFrameDraw;
  HBITMAP bitmap_ = nullptr;
  HDC dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
  int width_ = 0;
};
int WindowFrames::EndDraws = 0;
int WindowFrames::LostToReport = 0;
uint32_t* WindowFrames::Bits = nullptr;
size_t WindowFrames::BitCount = 0;

TEST_F(WindowFrames, AFrameReachesTheSurface) {
  RenderFrame();
  EXPECT_EQ(EndDraws, 1);
  EXPECT_EQ(AlphaOf(Middle()), 255) << "the opaque background";
}

TEST_F(WindowFrames, RenderFrameDrawsNothingWithoutItsTargetOrSurface) {
  OffscreenFrame other;
  ASSERT_TRUE(OpenOffscreen(60, 40, 1, &other));  // Canvas is now another target
  ID2D1DCRenderTarget* const target = FrameTarget;
  const struct {
    const char* what;
    ID2D1DCRenderTarget* target;
    HDC surface;
    ID2D1RenderTarget* canvas;
  } cases[] = {
      {"no render target", nullptr, dc_, nullptr},
      {"no surface", target, nullptr, target},
      {"the drawing objects belong to another target", target, dc_, other.target},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FrameTarget = c.target;
    SurfaceDC = c.surface;
    Canvas = c.canvas;
    FrameTick = 777;
    RenderFrame();
    EXPECT_EQ(EndDraws, 0) << "nothing drawn";
    EXPECT_EQ(FrameTick, 777u);
    EXPECT_EQ(Middle(), kUntouched) << "the surface as it was";
  }
  FrameTarget = target;
  SurfaceDC = dc_;
  CloseOffscreen(&other);
}

TEST_F(WindowFrames, ALostDeviceGetsANewTargetAndObjectsAndTheFrameIsDrawnAgain) {
  // Held here so that the new objects cannot take the old addresses.
  ID2D1DCRenderTarget* const oldTarget = FrameTarget;
  ID2D1SolidColorBrush* const oldBrush = SharedBrush;
  ID2D1Layer* const oldLayer = FrameClipLayer;
  ASSERT_TRUE(oldTarget && oldBrush && oldLayer);
  oldTarget->AddRef();
  oldBrush->AddRef();
  oldLayer->AddRef();
  LostToReport = 1;
  RenderFrame();
  EXPECT_EQ(EndDraws, 2) << "the lost frame and the one drawn again";
  EXPECT_NE(FrameTarget, oldTarget);
  EXPECT_EQ(Canvas, FrameTarget);
  EXPECT_NE(SharedBrush, oldBrush);
  EXPECT_NE(FrameClipLayer, oldLayer);
  EXPECT_NE(EffectLayer, nullptr);
  EXPECT_EQ(AlphaOf(Middle()), 255) << "the frame drawn on the new target reached the surface";
  EXPECT_EQ(oldBrush->Release(), 0u) << "the old objects are let go";
  EXPECT_EQ(oldLayer->Release(), 0u);
  EXPECT_EQ(oldTarget->Release(), 0u);

  // A device lost again at once: one more try in this frame, the rest in the next one.
  LostToReport = 2;
  EndDraws = 0;
  RenderFrame();
  EXPECT_EQ(EndDraws, 2);
  EXPECT_EQ(Middle(), kUntouched);
  RenderFrame();
  EXPECT_EQ(EndDraws, 3);
  EXPECT_EQ(AlphaOf(Middle()), 255);
}

}  // namespace
