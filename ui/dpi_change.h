// The window moved to a monitor of another scale, or the user changed the scale: the card is
// drawn again at the new DPI, where the system suggests.
#pragma once

#include <windows.h>

// WM_DPICHANGED: DpiScale for `dpi`, a new surface and target, the window in `suggested`, and a
// frame at once (which publishes the hit rectangles the pointer is now mapped against).
void ApplyDpiChange(HWND window, UINT dpi, const RECT& suggested);

// WM_GETDPISCALEDSIZE: the outer size the frame will present at `dpi`, so that the rectangle the
// system then suggests already has the card's own size.
SIZE DpiScaledWindowSize(UINT dpi);
