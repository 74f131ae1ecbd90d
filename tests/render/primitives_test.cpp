/*
 * The helpers that the pages are built from are checked against figures worked out by hand or by
 * Direct2D. The geometry tests are pure arithmetic. Those for the close button, text widths and
 * pictures each open an off-screen surface first and close it last, since they work on shared
 * drawing objects such as Canvas and WelcomeImage.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/hit_rects.h"
#include "render/canvas.h"
#include "render/drawing.h"
#include "tests/render/offscreen_frame.h"

namespace {

TEST(Primitives, ImageFitCentresTheScaledPicture) {
  // The smaller of the two ratios sets the size and the spare room is halved: 200 x 200 in 300 x
  // 150 scales by 0.75 to 150 x 150, which leaves 75 on each side.
  const struct {
    float w, h;
    D2D1_RECT_F box, expected;
  } cases[] = {
      {200, 200, {0, 0, 300, 150}, {75, 0, 225, 150}},
      {200, 100, {10, 10, 110, 110}, {10, 35, 110, 85}},
      {200, 200, {0, 0, 160, 160}, {0, 0, 160, 160}},
  };
  for (const auto& c : cases) {
    const D2D1_RECT_F r = ImageFitRect(c.w, c.h, c.box);
    EXPECT_FLOAT_EQ(r.left, c.expected.left);
    EXPECT_FLOAT_EQ(r.top, c.expected.top);
    EXPECT_FLOAT_EQ(r.right, c.expected.right);
    EXPECT_FLOAT_EQ(r.bottom, c.expected.bottom);
  }
}

TEST(Primitives, MultiplyTransformsAppliesTheFirstOneFirst) {
  const D2D1_MATRIX_3X2_F scale = D2D1::Matrix3x2F::Scale(2, 3);
  const D2D1_MATRIX_3X2_F move = D2D1::Matrix3x2F::Translation(5, 7);
  const D2D1_MATRIX_3X2_F m = MultiplyTransforms(scale, move);
  EXPECT_FLOAT_EQ(m._11, 2);
  EXPECT_FLOAT_EQ(m._22, 3);
  EXPECT_FLOAT_EQ(m._31, 5);
  EXPECT_FLOAT_EQ(m._32, 7);
  // With the move first, the scale also multiplies the offset: 5 * 2 = 10 and 7 * 3 = 21.
  const D2D1_MATRIX_3X2_F n = MultiplyTransforms(move, scale);
  EXPECT_FLOAT_EQ(n._31, 10);
  EXPECT_FLOAT_EQ(n._32, 21);
  // The off-diagonal terms of a scale or a move are zero, so it takes a skew to show that rows and
  // columns are combined the right way round.
  const D2D1_MATRIX_3X2_F skew = D2D1::Matrix3x2F(1, 0.5f, 0.25f, 1, 0, 0);
  const D2D1_MATRIX_3X2_F k = MultiplyTransforms(skew, skew);
  EXPECT_FLOAT_EQ(k._11, 1 + 0.5f * 0.25f);
  EXPECT_FLOAT_EQ(k._12, 0.5f + 0.5f);
  EXPECT_FLOAT_EQ(k._21, 0.25f + 0.25f);
}

TEST(Primitives, RotationAboutMatchesDirect2DsOwnRotation) {
  for (const float degrees : {0.0f, 30.0f, 90.0f, -135.0f, 300.0f}) {
    const D2D1_POINT_2F centre = D2D1::Point2F(120.5f, -40);
    const D2D1_MATRIX_3X2_F ours = RotationAbout(degrees, centre);
    const D2D1_MATRIX_3X2_F system = D2D1::Matrix3x2F::Rotation(degrees, centre);
    // The matrix is six floats in a row from _11 to _32, which lets the loop walk both by pointer.
    const float* a = &ours._11;
    const float* b = &system._11;
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(a[i], b[i], 1e-3f) << degrees << " " << i;
  }
}

TEST(Primitives, CloseButtonSitsTwentyNineFromTheRightEdge) {
  OffscreenFrame frame;
  ASSERT_TRUE(OpenOffscreen(540, 420, 1, &frame));
  Canvas->BeginDraw();
  DrawCloseButton();
  Canvas->EndDraw();
  EXPECT_EQ(CloseButtonRect.left, 496);
  EXPECT_EQ(CloseButtonRect.top, 14);
  EXPECT_EQ(CloseButtonRect.right, 526);
  EXPECT_EQ(CloseButtonRect.bottom, 44);
  CloseOffscreen(&frame);
}

TEST(Primitives, MeasuredTextWidthGrowsWithTheTextAndIsZeroWhenEmpty) {
  OffscreenFrame frame;
  ASSERT_TRUE(OpenOffscreen(420, 400, 1, &frame));
  EXPECT_EQ(MeasureTextWidth(Text12, L""), 0);
  const float one = MeasureTextWidth(Text12, L"自定义设置");
  EXPECT_GT(one, 40);  // five 12-DIP glyphs
  EXPECT_LT(one, 70);
  // 30 against 12 DIPs is a ratio of 2.5, so a factor of 2 leaves room for the bold face's own
  // widths.
  EXPECT_GT(MeasureTextWidth(Text30BoldCentered, L"自定义设置"), 2 * one);
  // Trailing blanks count.
  EXPECT_GT(MeasureTextWidth(Text12, L"自定义设置  "), one);
  // Wider than the layout's limit (content + 200) wraps to at most that width.
  EXPECT_LE(MeasureTextWidth(Text30BoldCentered, std::wstring(60, L'安')), 620.5f);
  CloseOffscreen(&frame);
}

TEST(Pictures, ResourcesDecodeToTheirPixelSize) {
  OffscreenFrame frame;
  ASSERT_TRUE(OpenOffscreen(420, 400, 1, &frame));
  ASSERT_NE(WelcomeImage, nullptr);
  EXPECT_EQ(WelcomeImage->GetPixelSize().width, 200u);
  EXPECT_EQ(WelcomeImage->GetPixelSize().height, 200u);
  ASSERT_NE(SlideImages[0], nullptr);
  ASSERT_NE(SlideImages[1], nullptr);
  // If both slides had fallen back to the welcome picture, they would be the same object.
  EXPECT_NE(SlideImages[0], SlideImages[1]);
  EXPECT_EQ(LoadPngResource(105), nullptr);  // no such resource
  EXPECT_EQ(LoadPngResource(101), nullptr);  // not a picture
  CloseOffscreen(&frame);
}

}  // namespace
