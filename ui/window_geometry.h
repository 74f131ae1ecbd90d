// Sizes and placement of the main window and the mapping between window pixels and content DIPs.
// Content DIPs start at pixel (10, 10) at every scale: the shadow margin does not scale.
#pragma once

#include <windows.h>

struct PixelSize {
  int width = 0, height = 0;
};

// Effective DPI / 96; a display of 96 DPI or less never scales down.
float DpiScaleFor(UINT dpi);

// Outer window size for content `width` x `height` DIPs at `scale`, shadow margin included.
PixelSize WindowPixelSize(float width, float height, float scale);

// The drawing surface: as wide as the window, tall enough for the open options panel, rounded.
PixelSize SurfacePixelSize(float width, float height, float scale);

// Top-left corner that centres `size` in `workArea` (which may start left of or above 0).
POINT CenteredOrigin(const RECT& workArea, PixelSize size);

// A window-client pixel as a content point, truncated toward zero.
POINT ContentPointFromPixel(int px, int py, float scale);
