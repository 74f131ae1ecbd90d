/*
 * Fits the window and its surface to a DPI; both functions take the scale from DpiScaleFor, so the
 * size answered in advance agrees with the one drawn later.
 */
#include "ui/dpi_change.h"

#include "app/ui_state.h"
#include "render/canvas.h"
#include "ui/frame.h"
#include "ui/main_window.h"
#include "ui/window_geometry.h"

void ApplyDpiChange(HWND window, UINT dpi, const RECT& suggested) {
  DpiScale = DpiScaleFor(dpi);
  RebuildSurfaceForScale();  // a failure leaves the window undrawn rather than drawn too small
  SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(window, nullptr, FALSE);
  RenderFrame();
}

// DpiScale is left alone, as the window is still shown at its old scale when this is asked.
SIZE DpiScaledWindowSize(UINT dpi) {
  const float scale = DpiScaleFor(dpi);
  return {SurfacePixels(ContentWidth, scale), SurfacePixels(ContentHeight, scale)};
}
