#include "ui/main_window.h"

#include "app/config.h"
#include "app/setup_mode.h"
#include "install/install_state.h"

HWND MainWindow = nullptr;
float DpiScale = 1.0f;
HDC SurfaceDC = nullptr;
HBITMAP SurfaceBitmap = nullptr;
HBITMAP SurfaceOldBitmap = nullptr;

std::wstring DefaultInstallDir(std::wstring root, const std::wstring& name) {
  if (!root.empty() && root.back() == L'\\') root.pop_back();
  if (root.size() < 2) root = L"D:\\沃澜网络";
  return root + L"\\" + name;
}

// Interim window: a plain popup of the final class, title and outer size. The layered, drawn
// window with its surface and drawing objects replaces it.
bool CreateMainWindow(HINSTANCE instance) {
  HDC screen = GetDC(nullptr);
  float dpi = static_cast<float>(GetDeviceCaps(screen, LOGPIXELSX));
  ReleaseDC(nullptr, screen);
  DpiScale = dpi / 96.0f < 1.0f ? 1.0f : dpi / 96.0f;

  if (SetupMode) {
    WindowWidth = UninstallWindowWidth;
    WindowHeight = UninstallWindowHeight;
  }
  InstallDir = DefaultInstallDir(ConfigGet(L"基本信息", L"install_root", L"D:\\沃澜网络"),
                                 ConfigGet(L"基本信息", L"install_dir", L"Lirvox"));

  int width = static_cast<int>(DpiScale * (WindowWidth + 20));
  int height = static_cast<int>(DpiScale * (WindowHeight + 20));
  int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  MainWindow = CreateWindowExW(WS_EX_APPWINDOW, L"ZvSetupWnd", L"Lirvox 安装程序", WS_POPUP, x, y,
                               width, height, nullptr, nullptr, instance, nullptr);
  if (!MainWindow) return false;
  ShowWindow(MainWindow, SW_SHOWNOACTIVATE);
  return true;
}
