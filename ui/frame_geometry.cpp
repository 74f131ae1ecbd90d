/*
 * Works out the numbers a frame is drawn with: surface size, transform, shadow rings, gradient
 * axis and bubbles. The functions draw nothing and keep no state between calls, so equal arguments
 * give equal results. Surface size and transform belong together: the first reserves the margin
 * into which the second shifts the content.
 */
#include <cmath>
#include <cstdint>

#include "ui/frame.h"

int SurfacePixels(float contentSize, float scale) {
  return static_cast<int>((contentSize + 20) * scale + 0.5f);
}

D2D1_MATRIX_3X2_F FrameTransform(float scale) {
  D2D1_MATRIX_3X2_F m;
  m._11 = scale;
  m._12 = 0;
  m._21 = 0;
  m._22 = scale;
  m._31 = 10;
  m._32 = 10;
  return m;
}

int ShadowRingCount(float scale) { return static_cast<int>(11 * scale + 0.5f); }

// Dividing by the scale makes ring n reach n pixels outwards; the shape sits one DIP low. At scale
// 1 alpha climbs from 0.0016 at n = 11 to 0.0196 at n = 1.
ShadowRing ShadowRingAt(int n, float scale, float width, float height, float cornerRadius) {
  const float d = n / scale;
  ShadowRing ring;
  ring.alpha = (11 - d) * 0.0018f + 0.0016f;
  ring.drawn = ring.alpha > 0;
  ring.shape.rect = {-d, 1 - d, width + d, height + d + 1};
  ring.shape.radiusX = ring.shape.radiusY = cornerRadius + 0.55f * d;
  return ring;
}

void BackgroundAxis(float width, float height, D2D1_POINT_2F* start, D2D1_POINT_2F* end) {
  const float sx = 0.2588f, sy = 0.9659f;
  const float length = width * sx + height * sy;
  // The rectangle's extent along the tilted axis, so that the first and last gradient stops fall
  // exactly on the top-left and bottom-right corners.
  start->x = width / 2 - sx * length / 2;
  start->y = height / 2 - sy * length / 2;
  end->x = start->x + sx * length;
  end->y = start->y + sy * length;
}

namespace {

struct Bubble {
  float xPercent, yPercent, size, strength, period, offset;
  bool secondary;
};

constexpr Bubble kBubbles[kBubbleCount] = {
    {12, 75, 14, 0.30f, 14, 0, false},   {30, 55, 12, 0.28f, 16, 3, true},
    {48, 82, 16, 0.25f, 13, 6, false},   {65, 60, 13, 0.30f, 15, 1.5f, true},
    {82, 78, 15, 0.28f, 14, 4.5f, false}, {20, 35, 12, 0.30f, 16, 7.5f, true},
    {55, 30, 14, 0.25f, 15, 2, false},   {88, 40, 13, 0.28f, 13, 9, true},
};

}  // namespace

// Rises from 0 to 0.2, sinks to 0.13, then fades to 0. The pieces meet at 0.15 and 0.85, and both
// ends are 0, so a bubble restarts without a flash.
float BubbleEnvelope(float phase) {
  if (phase < 0.15f) return 0.2f * phase / 0.15f;
  if (phase < 0.85f) return 0.2f - 0.07f * (phase - 0.15f) / 0.7f;
  return 0.13f * (1 - (phase - 0.85f) / 0.15f);
}

bool BubbleUsesSecondary(int index) { return kBubbles[index].secondary; }

BubbleLook BubbleAt(int index, DWORD tick, DWORD startTick, float width, float height) {
  const Bubble& b = kBubbles[index];
  // Whole milliseconds until the remainder of one period: a float of the raw tick moves in
  // visible steps after some days of uptime, and the unsigned difference survives the wrap.
  const uint64_t periodMs = static_cast<uint64_t>(b.period * 1000);
  const uint64_t offsetMs = static_cast<uint64_t>(b.offset * 1000);
  // With period 15 s and offset 1.5 s, 14000 ms after the start gives 15500 % 15000 = 500, a phase
  // of about 0.033. A period must be at least 1 ms, or this divides by zero.
  const uint64_t intoPeriod = (static_cast<DWORD>(tick - startTick) + offsetMs) % periodMs;
  BubbleLook look;
  look.phase = static_cast<float>(intoPeriod) / static_cast<float>(periodMs);
  look.centre.x = width * b.xPercent / 100;
  look.centre.y = height * b.yPercent / 100 - 180 * look.phase;
  look.alpha = BubbleEnvelope(look.phase) * b.strength / 0.3f;
  look.radius = b.size * 0.5f * (1 - 0.5f * look.phase);
  return look;
}
