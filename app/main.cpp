// Entry point: prepares the process, decides the mode, creates the one window and runs its loop.
// Built twice: as the installer, which has both roles, and with ZV_UNINSTALLER_PROGRAM as
// uninstall.exe, which only uninstalls and links none of the installer's screens.
#include <windows.h>

#include "app/config.h"
#include "app/factories.h"
#include "app/setup_mode.h"
#include "app/system_library.h"
#include "install/plugin_helper.h"
#include "render/canvas.h"
#include "ui/installer_screens.h"
#include "ui/main_window.h"
#include "ui/window_proc.h"

namespace {

constexpr int kWindowIcon = 3;

void EnablePerMonitorDpi() {
  using SetContextFn = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  auto setContext = reinterpret_cast<SetContextFn>(
      reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
  // Older systems lack the call and run DPI-unaware; a refusal changes nothing either.
  if (setContext) setContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
}

void RegisterWindowClass(HINSTANCE instance) {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hIcon = static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(kWindowIcon), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
  wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kWindowIcon), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON),
                                             GetSystemMetrics(SM_CYSMICON), 0));
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = L"ZvSetupWnd";
  RegisterClassExW(&wc);  // a failure surfaces as a failed window creation
}

void ReleaseSurface() {
  if (!SurfaceDC) return;
  if (SurfaceOldBitmap) SelectObject(SurfaceDC, SurfaceOldBitmap);
  if (SurfaceBitmap) DeleteObject(SurfaceBitmap);
  DeleteDC(SurfaceDC);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
  // Before anything can load a DLL: COM, the factories and the shell load more of them.
  RestrictDllSearchToSystem();
  EnablePerMonitorDpi();
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
#ifdef ZV_UNINSTALLER_PROGRAM
  SetupMode = true;  // whatever its file name and arguments
#else
  UseInstallerScreens();
  DecideSetupMode(commandLine);
#endif
  LoadSetupConfig();
  // The elevated plug-in step shows nothing and does only its copy or removal.
  int helperCode = 0;
  if (RunPluginHelper(&helperCode)) {
    CoUninitialize();
    return helperCode;
  }
  CreateFactories();
  RegisterWindowClass(instance);
  if (!CreateMainWindow(instance)) {
    CoUninitialize();
    return 1;
  }

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }

  ReleaseSurface();
  CoUninitialize();
  return 0;
}
