/*
 * Pins the arithmetic between content units, screen pixels and monitor positions with tables of
 * worked cases. The scale derived from the DPI sizes both the window and its larger drawing
 * surface, the window size then gives the centred origin, and the last test goes back from a pixel
 * to a content point. Most of the cases are there to fix the direction of rounding.
 */
#include "ui/window_geometry.h"

#include <gtest/gtest.h>

namespace {

// The scale is dpi / 96 but not below 1: 120 gives 1.25, while 72 and 0 both give 1.
TEST(WindowGeometry, ScaleFromDpi) {
  struct Case {
    UINT dpi;
    float scale;
  } cases[] = {{96, 1.0f}, {144, 1.5f}, {120, 1.25f}, {72, 1.0f}, {0, 1.0f}, {192, 2.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(DpiScaleFor(c.dpi), c.scale) << c.dpi;
}

TEST(WindowGeometry, WindowTruncatesAndSurfaceRoundsWithRoomForThePanel) {
  struct Case {
    float width, height, scale;
    PixelSize window, surface;
  } cases[] = {
      {540, 420, 1.5f, {840, 660}, {840, 855}},
      {420, 400, 1.0f, {440, 420}, {440, 550}},
      {420, 400, 1.5f, {660, 630}, {660, 825}},
      // 442 x 1.25 = 552.5: the window keeps 552, the surface takes 553.
      {422, 401, 1.25f, {552, 526}, {553, 689}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.scale);
    PixelSize window = WindowPixelSize(c.width, c.height, c.scale);
    PixelSize surface = SurfacePixelSize(c.width, c.height, c.scale);
    EXPECT_EQ(window.width, c.window.width);
    EXPECT_EQ(window.height, c.window.height);
    EXPECT_EQ(surface.width, c.surface.width);
    EXPECT_EQ(surface.height, c.surface.height);
  }
}

// The halved gap is truncated before the edge is added: (1280 - 441) / 2 is 419, and -1280 + 419
// is -861. Halving the whole sum would give -860.
TEST(WindowGeometry, CentredInTheWorkArea) {
  struct Case {
    RECT work;
    PixelSize size;
    POINT origin;
  } cases[] = {
      {{0, 0, 1280, 1024}, {440, 420}, {420, 302}},
      {{0, 0, 1920, 1040}, {840, 660}, {540, 190}},
      // A monitor left of the primary one, its task bar at the top.
      {{-1920, 40, 0, 1080}, {840, 660}, {-1380, 230}},
      {{-1280, -1024, 0, 0}, {441, 421}, {-861, -723}},
      // Larger than the work area: the odd excess truncates toward zero, not down.
      {{0, 0, 801, 601}, {840, 660}, {-19, -29}},
  };
  for (const Case& c : cases) {
    POINT origin = CenteredOrigin(c.work, c.size);
    EXPECT_EQ(origin.x, c.origin.x) << c.work.left << "," << c.work.top;
    EXPECT_EQ(origin.y, c.origin.y) << c.work.left << "," << c.work.top;
  }
}

// Ten pixels come off before the division, whatever the scale: (25 - 10) / 1.5 is 10.
TEST(WindowGeometry, PixelsMapBackToContentPoints) {
  struct Case {
    int px, py;
    float scale;
    POINT p;
  } cases[] = {
      {10, 10, 1.0f, {0, 0}},   {220, 298, 1.0f, {210, 288}}, {9, 5, 1.0f, {-1, -5}},
      {0, 0, 1.0f, {-10, -10}}, {10, 10, 1.5f, {0, 0}},       {25, 40, 1.5f, {10, 20}},
      {11, 12, 1.5f, {0, 1}},   {325, 442, 1.5f, {210, 288}},
      // Toward zero on both sides of the origin: -1 / 1.5 becomes 0, -10 / 1.5 becomes -6.
      {9, 0, 1.5f, {0, -6}},    {-5, 850, 1.5f, {-10, 560}},
  };
  for (const Case& c : cases) {
    POINT p = ContentPointFromPixel(c.px, c.py, c.scale);
    EXPECT_EQ(p.x, c.p.x) << c.px << "," << c.py << " at " << c.scale;
    EXPECT_EQ(p.y, c.p.y) << c.px << "," << c.py << " at " << c.scale;
  }
}

}  // namespace
