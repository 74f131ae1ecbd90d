#include "ui/window_geometry.h"

namespace {

constexpr float kShadowMargin = 20;   // 10 DIPs on each side
constexpr float kOptionsPanel = 130;  // extra content height of the open options panel
constexpr float kPixelOffset = 10;

}  // namespace

float DpiScaleFor(UINT dpi) {
  float scale = static_cast<float>(dpi) / 96.0f;
  return scale < 1.0f ? 1.0f : scale;
}

PixelSize WindowPixelSize(float width, float height, float scale) {
  return {static_cast<int>(scale * (width + kShadowMargin)),
          static_cast<int>(scale * (height + kShadowMargin))};
}

PixelSize SurfacePixelSize(float width, float height, float scale) {
  return {static_cast<int>(scale * (width + kShadowMargin) + 0.5f),
          static_cast<int>(scale * (height + kOptionsPanel + kShadowMargin) + 0.5f)};
}

POINT CenteredOrigin(const RECT& workArea, PixelSize size) {
  // Integer division truncates toward zero, also for a work area left of the primary monitor.
  return {workArea.left + (workArea.right - workArea.left - size.width) / 2,
          workArea.top + (workArea.bottom - workArea.top - size.height) / 2};
}

POINT ContentPointFromPixel(int px, int py, float scale) {
  return {static_cast<LONG>((static_cast<float>(px) - kPixelOffset) / scale),
          static_cast<LONG>((static_cast<float>(py) - kPixelOffset) / scale)};
}
