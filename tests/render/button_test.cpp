#include <gtest/gtest.h>

#include <algorithm>

#include "render/drawing.h"
#include "render/gradient_button.h"
#include "tests/render/offscreen_frame.h"

namespace {

TEST(EaseCurve, FollowsTheCssEaseTimingFunction) {
  const struct {
    float t, eased, tolerance;
  } cases[] = {
      {0.0f, 0.0f, 1e-6f},  {1.0f, 1.0f, 1e-6f},  {0.25f, 0.409f, 0.002f},
      {0.5f, 0.802f, 0.002f}, {0.75f, 0.960f, 0.002f},
  };
  for (const auto& c : cases) EXPECT_NEAR(EaseCurve(c.t), c.eased, c.tolerance) << "t " << c.t;
  float last = 0;
  for (int i = 1; i <= 100; ++i) {
    const float eased = EaseCurve(i / 100.0f);
    EXPECT_GE(eased, last) << "falls at t " << i / 100.0f;
    last = eased;
  }
}

TEST(ButtonShine, SweepsOverSixHundredMillisecondsAndTurnsFromWhereItIs) {
  ButtonShine shine;
  EXPECT_FLOAT_EQ(AdvanceShine(&shine, false, 1000), -1.2f);  // parked, nothing moves
  EXPECT_FLOAT_EQ(AdvanceShine(&shine, true, 2000), -1.2f);   // a sweep starts
  EXPECT_NEAR(AdvanceShine(&shine, true, 2300), -1.2f + 2.4f * 0.802f, 1e-3f);
  const float midway = shine.current;
  // Left half-way: the way back starts at the band's position, not at an end.
  EXPECT_FLOAT_EQ(AdvanceShine(&shine, false, 2300), midway);
  EXPECT_EQ(shine.start, 2300u);
  EXPECT_FLOAT_EQ(AdvanceShine(&shine, false, 2900), -1.2f);
  EXPECT_FLOAT_EQ(AdvanceShine(&shine, false, 9000), -1.2f);
}

TEST(ButtonShine, CountsTimeAcrossTheTickWrap) {
  ButtonShine shine;
  AdvanceShine(&shine, true, 0xFFFFFF00u);
  EXPECT_NEAR(AdvanceShine(&shine, true, 0x00000000u + 44), -1.2f + 2.4f * EaseCurve(300 / 600.0f),
              1e-3f);
  EXPECT_FLOAT_EQ(AdvanceShine(&shine, true, 400), 1.2f);
}

TEST(ButtonStopColours, FirstMatchingRuleDecides) {
  const D2D1_COLOR_F p = {0.4f, 0.2f, 0.8f, 1}, s = {1.0f, 0.8f, 0.2f, 1};
  const struct {
    bool enabled, uninstaller, hovered, flat;
    D2D1_COLOR_F first;
    float alpha;
  } cases[] = {
      {false, false, true, true, Rgb(210, 212, 219), 1},  // disabled ignores everything else
      {false, true, true, false, Rgb(210, 212, 219), 1},
      {true, true, false, false, Rgb(230, 25, 96), 1},
      {true, true, true, false, Rgb(255, 78, 134), 1},
      {true, true, true, true, Rgb(255, 78, 134), 0.9f},
      {true, false, true, false, {0.4f + 0.6f * 0.12f, 0.2f + 0.8f * 0.12f, 0.8f + 0.2f * 0.12f, 1},
       1},
      {true, false, false, false, p, 1},
      {true, false, true, true, p, 0.9f},  // flat and hovered: plain colours, dimmed
      {true, false, false, true, p, 1},
  };
  for (const auto& c : cases) {
    const ButtonColours colours = ButtonStopColours(c.enabled, c.uninstaller, c.hovered, c.flat, p, s);
    SCOPED_TRACE(testing::Message() << c.enabled << c.uninstaller << c.hovered << c.flat);
    EXPECT_NEAR(colours.stops[0].r, c.first.r, 1e-5f);
    EXPECT_NEAR(colours.stops[0].g, c.first.g, 1e-5f);
    EXPECT_NEAR(colours.stops[0].b, c.first.b, 1e-5f);
    for (const D2D1_COLOR_F& stop : colours.stops) EXPECT_FLOAT_EQ(stop.a, c.alpha);
  }
  const ButtonColours plain = ButtonStopColours(true, false, false, false, p, s);
  EXPECT_NEAR(plain.stops[1].r, 0.4f + 0.6f * 0.33f, 1e-5f);
  EXPECT_FLOAT_EQ(plain.stops[2].r, s.r);
}

TEST(ButtonShadowStrip, ShowsTheBlurredBottomEdgeFadedAtBothEnds) {
  // The 240 x 44 pill of the install and finish buttons.
  const std::vector<uint8_t> strip = ButtonShadowStrip(240, 44, 22);
  const int cols = 240 + 16;
  ASSERT_EQ(strip.size(), static_cast<size_t>(16 * cols));
  EXPECT_LE(*std::max_element(strip.begin(), strip.end()), 178);  // at most 70 % of 255
  for (int k = 0; k < 16; ++k) {
    // Nothing in the 8 columns before the button's left edge (the fade starts there).
    for (int j = 0; j < 8; ++j) EXPECT_EQ(strip[k * cols + j], 0) << k << "," << j;
    for (int j = 0; j < cols; ++j)
      EXPECT_EQ(strip[k * cols + j], strip[k * cols + cols - 1 - j]) << "not symmetric " << k;
  }
  const int middle = cols / 2;
  // Inside the button 4 DIPs above its edge: dense; 12 DIPs below: almost nothing.
  EXPECT_GT(strip[0 * cols + middle], 120);
  EXPECT_LT(strip[15 * cols + middle], 10);
  for (int k = 1; k < 16; ++k) EXPECT_LE(strip[k * cols + middle], strip[(k - 1) * cols + middle]);
  // Toward each end the strip fades out.
  EXPECT_LT(strip[4 * cols + 12], strip[4 * cols + middle]);
}

TEST(ButtonShadowStrip, SquareCornersReachFurtherThanRoundOnes) {
  const std::vector<uint8_t> square = ButtonShadowStrip(100, 30, 0);
  const std::vector<uint8_t> round = ButtonShadowStrip(100, 30, 15);
  const int cols = 116;
  // Near the ends (inside the fade), round corners leave less under the bottom edge.
  EXPECT_GT(square[6 * cols + 22], round[6 * cols + 22]);
  EXPECT_EQ(square[6 * cols + 58], round[6 * cols + 58]);
}

TEST(ButtonShadowBitmap, IsMadeOncePerSizeAndRadius) {
  OffscreenFrame frame;
  ASSERT_TRUE(OpenOffscreen(420, 400, 1, &frame));
  ID2D1Bitmap* pill = ButtonShadowBitmap(240, 44, 22);
  ASSERT_NE(pill, nullptr);
  EXPECT_EQ(pill->GetPixelSize().width, 256u);
  EXPECT_EQ(pill->GetPixelSize().height, 16u);
  EXPECT_EQ(ButtonShadowBitmap(240, 44, 22), pill);
  ID2D1Bitmap* other = ButtonShadowBitmap(240, 44, 8);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(ButtonShadowBitmap(240, 44, 22), nullptr);
  // A new target gets its own strip: bitmaps belong to the target that made them.
  OffscreenFrame second;
  ASSERT_TRUE(OpenOffscreen(420, 400, 1.5f, &second));
  ID2D1Bitmap* again = ButtonShadowBitmap(240, 44, 22);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(ButtonShadowBitmap(240, 44, 22), again);
  CloseOffscreen(&second);
  CloseOffscreen(&frame);
}

}  // namespace
