// The frame: every visible change redraws the whole window into the off-screen surface and
// presents it with per-pixel alpha.
#pragma once

#include <d2d1.h>
#include <windows.h>

// Draws one complete frame and presents it on MainWindow; nothing while FrameTarget or SurfaceDC
// is missing or Canvas is another target. A frame whose device was lost is drawn once more on a
// new target (RecreateFrameTarget).
void RenderFrame();

// Runs at the start of every RenderFrame when set; tests make frames slow with it.
extern void (*BeforeFrame)();

// The drawing of one frame taken at `tick` into Canvas, from BeginDraw to EndDraw (sets
// FrameTick). Returns EndDraw's result.
HRESULT DrawFrameContent(DWORD tick);

// Glows and rising bubbles behind the page.
void DrawBackdrop();

// Surface pixels needed for a content size at a scale: trunc((size + 20) * scale + 0.5).
int SurfacePixels(float contentSize, float scale);

// The frame transform: DIPs scaled by `scale`, then moved 10 pixels right and down.
D2D1_MATRIX_3X2_F FrameTransform(float scale);

// One shadow ring: n counts from the widest ring N = trunc(11 * scale + 0.5) down to 1.
struct ShadowRing {
  bool drawn;  // false when its alpha is not above 0
  float alpha;
  D2D1_ROUNDED_RECT shape;
};
int ShadowRingCount(float scale);
ShadowRing ShadowRingAt(int n, float scale, float width, float height, float cornerRadius);

// The start and end of the background gradient axis, tilted 15 degrees from the vertical.
void BackgroundAxis(float width, float height, D2D1_POINT_2F* start, D2D1_POINT_2F* end);

// One backdrop bubble at a frame tick.
struct BubbleLook {
  float phase;  // [0, 1)
  float alpha;
  float radius;
  D2D_POINT_2F centre;
};
constexpr int kBubbleCount = 8;
// The bubble's envelope for a phase in [0, 1).
float BubbleEnvelope(float phase);
// The bubbles' clock runs from `startTick` (the window's creation) to the frame's `tick`.
BubbleLook BubbleAt(int index, DWORD tick, DWORD startTick, float width, float height);
// Whether the bubble takes SecondaryColor rather than PrimaryColor.
bool BubbleUsesSecondary(int index);
