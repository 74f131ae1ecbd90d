/*
 * Prepares COM, the factories and the window class once per process, and turns content points into
 * mouse coordinates.
 */
#include "tests/support/test_window.h"

#include "app/factories.h"
#include "render/canvas.h"
#include "ui/window_proc.h"

void PrepareMainWindowClass() {
  static bool done = false;
  if (done) return;
  done = true;
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  CreateFactories();
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = L"ZvSetupWnd";
  RegisterClassExW(&wc);
}

LPARAM PixelOf(POINT p) {
  // Adding 0.5 before the cast rounds to the nearest pixel: at scale 1.25, x = 30 gives 47.5 and
  // so pixel 48.
  return MAKELPARAM(static_cast<int>(10 + p.x * DpiScale + 0.5f),
                    static_cast<int>(10 + p.y * DpiScale + 0.5f));
}
