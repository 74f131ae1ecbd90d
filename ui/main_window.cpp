/*
 * Creates the run's main window and the off-screen bitmap behind its frames. CreateMainWindow
 * works in a fixed order: the display scale first because the surface size depends on it, then the
 * surface, the render target and its drawing objects, then the install directory, and last the
 * window with its first frame. RebuildSurfaceForScale repeats the surface and target steps after
 * DpiScale has changed. The surface handles, the target and the sizes are globals shared with the
 * drawing code.
 */
#include "ui/main_window.h"

#include <d2d1.h>

#include "app/config.h"
#include "app/factories.h"
#include "app/install_state.h"
#include "app/setup_mode.h"
#include "app/system_library.h"
#include "app/system_settings.h"
#include "app/ui_state.h"
#include "app/window_messages.h"
#include "install/registration.h"
#include "render/canvas.h"
#include "render/drawing.h"
#include "ui/frame.h"
#include "ui/role_screens.h"
#include "ui/window_geometry.h"

namespace {

using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI

// The effective DPI of `monitor`, or 0 (Windows 7 has no Shcore, nothing else may load it first).
UINT MonitorDpi(HMONITOR monitor) {
  if (!monitor) return 0;
  auto getDpi = SystemFunction<GetDpiForMonitorFn>(L"shcore.dll", "GetDpiForMonitor");
  UINT dpiX = 0, dpiY = 0;
  // A failed call is reported as 0, which makes CreateMainWindow fall back to the screen's
  // LOGPIXELSX.
  if (!getDpi || FAILED(getDpi(monitor, kEffectiveDpi, &dpiX, &dpiY))) dpiX = 0;
  return dpiX;
}

void CreateSurface(HDC screen, PixelSize size) {
  SurfaceDC = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = size.width;
  info.bmiHeader.biHeight = -size.height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  SurfaceBitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // The DC's original bitmap is kept because ReleaseSurfaceObjects has to select it back in.
  if (SurfaceDC && SurfaceBitmap)
    SurfaceOldBitmap = static_cast<HBITMAP>(SelectObject(SurfaceDC, SurfaceBitmap));
}

void ReleaseSurfaceObjects() {
  if (!SurfaceDC) return;
  // A bitmap cannot be deleted while it is selected into a DC, so the original one goes back in
  // first, then the bitmap and the DC are deleted.
  if (SurfaceOldBitmap) SelectObject(SurfaceDC, SurfaceOldBitmap);
  if (SurfaceBitmap) DeleteObject(SurfaceBitmap);
  DeleteDC(SurfaceDC);
  SurfaceDC = nullptr;
  SurfaceBitmap = SurfaceOldBitmap = nullptr;
}

RECT WorkAreaOf(HMONITOR monitor) {
  // The primary screen's full size serves when there is no monitor or its work area, the part
  // without the taskbar, cannot be read.
  RECT area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  MONITORINFO info = {};
  info.cbSize = sizeof(info);
  if (monitor && GetMonitorInfoW(monitor, &info)) area = info.rcWork;
  return area;
}

void EnterUninstallMode() {
  const std::wstring registered = RegisteredInstallLocation();
  // Without a registered location the default directory set by CreateMainWindow stays in place.
  if (!registered.empty()) InstallDir = registered;
  PrimaryColor = D2D1::ColorF(230 / 255.0f, 25 / 255.0f, 96 / 255.0f, 1.0f);
  SecondaryColor = D2D1::ColorF(1.0f, 179 / 255.0f, 194 / 255.0f, 1.0f);
  // Any value but 0 also keeps CreateMainWindow from calling the installer's shown step at its
  // end.
  UiState = 3;
}

}  // namespace

bool RebuildSurfaceForScale() {
  // CreateSurface overwrites the global handles, so the old objects must be released first or they
  // would leak.
  ReleaseSurfaceObjects();
  HDC screen = GetDC(nullptr);
  CreateSurface(screen, SurfacePixelSize(WindowWidth, WindowHeight, DpiScale));
  ReleaseDC(nullptr, screen);
  // Pictures and the cached button shadow were made for the old pixel grid: a new target and
  // new device objects throughout.
  const bool target = RecreateFrameTarget();
  return target && SurfaceDC && SurfaceBitmap;
}

std::wstring DefaultInstallDir(std::wstring root, const std::wstring& name) {
  // "C:\" becomes "C:" and then "C:\Lirvox" for the name Lirvox. A root of "\" becomes empty here
  // and so takes the fallback on the next line.
  if (!root.empty() && root.back() == L'\\') root.pop_back();
  if (root.size() < 2) root = L"D:\\沃澜网络";
  return root + L"\\" + name;
}

bool CreateMainWindow(HINSTANCE instance) {
  ReadSystemSettings();
  HMONITOR monitor = nullptr;
  POINT cursor;
  // The window opens on the monitor under the cursor, which supplies both the scale and the work
  // area it is centred in.
  if (GetCursorPos(&cursor)) monitor = MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST);
  UINT dpi = MonitorDpi(monitor);

  // The uninstall size has to be in place before the content size, the surface and the window
  // position are derived from it.
  if (SetupMode) {
    WindowWidth = UninstallWindowWidth;
    WindowHeight = UninstallWindowHeight;
  }
  ContentWidth = WindowWidth;
  ContentHeight = WindowHeight;

  HDC screen = GetDC(nullptr);
  if (dpi == 0) dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX));
  DpiScale = DpiScaleFor(dpi);
  CreateSurface(screen, SurfacePixelSize(WindowWidth, WindowHeight, DpiScale));
  ReleaseDC(nullptr, screen);

  if (!CreateFrameTarget()) return false;
  // Single brushes, layers, formats or pictures that fail only leave their element out.
  CreateDrawingObjects(FrameTarget);
  Canvas = FrameTarget;

  InstallDir = DefaultInstallDir(ConfigGet(L"基本信息", L"install_root", L"D:\\沃澜网络"),
                                 ConfigGet(L"基本信息", L"install_dir", L"Lirvox"));
  if (SetupMode) {
    EnterUninstallMode();
  } else if (Installer) {
    // Runs after InstallDir has its default, because the installer's choosePlace takes that value
    // as its starting point.
    Installer->choosePlace();
  }

  const PixelSize size = WindowPixelSize(WindowWidth, WindowHeight, DpiScale);
  const POINT origin = CenteredOrigin(WorkAreaOf(monitor), size);
  MainWindow = CreateWindowExW(WS_EX_LAYERED | WS_EX_APPWINDOW, L"ZvSetupWnd", L"Lirvox 安装程序",
                               WS_POPUP, origin.x, origin.y, size.width, size.height, nullptr,
                               nullptr, instance, nullptr);
  if (!MainWindow) return false;
  // Shown active, so that the first keys a user types reach the setup.
  ShowWindow(MainWindow, SW_SHOW);
  SetForegroundWindow(MainWindow);
  RenderFrame();

  // Called after the first frame because this step can open the options panel, which needs the
  // window and draws a frame of its own.
  if (UiState == 0 && Installer) Installer->shown(MainWindow);
  return true;
}
