// Entry point: prepares the process, decides the mode, creates the one window and runs its loop.
// Built twice: as the installer, which has both roles, and with ZV_UNINSTALLER_PROGRAM as
// uninstall.exe, which only uninstalls and links none of the installer's screens.
#include <windows.h>

#include "app/config.h"
#include "app/exit_codes.h"
#include "app/factories.h"
#include "app/setup_log.h"
#include "app/setup_mode.h"
#include "app/setup_switches.h"
#include "app/single_instance.h"
#include "app/system_library.h"
#include "app/ui_state.h"
#include "app/window_messages.h"
#include "install/plugin_helper.h"
#include "render/canvas.h"
#include "ui/installer_screens.h"
#include "ui/main_window.h"
#include "ui/unattended_install.h"
#include "ui/window_proc.h"
#include "uninstall/unattended_removal.h"
#include "uninstall/uninstall_start.h"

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

// /? or a command line this role does not take: the usage text, unless no box may show.
int AnswerUsage() {
  const int code = Switches.valid ? kExitSuccess : kExitBadCommandLine;
  if (Switches.ui == SetupUi::kInteractive)
    MessageBoxW(nullptr, UsageText(SetupMode), L"Lirvox 安装程序",
                Switches.valid ? MB_ICONINFORMATION : MB_ICONERROR);
  return code;
}

// The elevated copy removes; this process ends with its code, which is one of ours.
int ElevatedCopyExitCode() {
  WaitForSingleObject(ElevatedCopy, INFINITE);
  DWORD code = kExitFailed;
  if (!GetExitCodeProcess(ElevatedCopy, &code)) code = kExitFailed;
  CloseHandle(ElevatedCopy);
  return KnownExitCode(code);
}

// uninstall.exe links neither the installation nor its screens.
int RunWindowless() {
#ifdef ZV_UNINSTALLER_PROGRAM
  return RunWindowlessRemoval();
#else
  return SetupMode ? RunWindowlessRemoval() : RunWindowlessInstall();
#endif
}

void StartUnattended(HWND window) {
#ifndef ZV_UNINSTALLER_PROGRAM
  if (!SetupMode) {
    StartUnattendedInstall(window);
    return;
  }
#endif
  StartUnattendedRemoval(window);
}

int RunSetup(HINSTANCE instance) {
  if (!Switches.valid || Switches.help) return AnswerUsage();
  // The copy started elevated by a running setup runs under that setup's lock.
  if (!Switches.elevated && !TakeSetupLock()) {
    if (Switches.ui == SetupUi::kInteractive) ShowRunningSetup();
    return kExitAnotherSetup;
  }
  if (Switches.ui == SetupUi::kNone) return RunWindowless();

  RegisterWindowClass(instance);
  if (!CreateMainWindow(instance)) return kExitFailed;
  if (Switches.ui == SetupUi::kProgressOnly) StartUnattended(MainWindow);

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  ReleaseSurface();
  if (ElevatedCopy) return ElevatedCopyExitCode();
  return FinalExitCode(SetupMode ? UninstallPage == 4 : UiState == 2, ExitOutcome);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
  // Before anything can load a DLL: COM, the factories and the shell load more of them.
  RestrictDllSearchToSystem();
  EnablePerMonitorDpi();
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return kExitFailed;
#ifdef ZV_UNINSTALLER_PROGRAM
  SetupMode = true;  // whatever its file name and arguments
#else
  UseInstallerScreens();
  DecideSetupMode(commandLine);
#endif
  LoadSetupConfig();
  // The elevated plug-in step shows nothing and does only its copy or removal; it runs under
  // the lock of the setup that started it.
  int helperCode = 0;
  if (RunPluginHelper(&helperCode)) {
    CoUninitialize();
    return helperCode;
  }
  CreateFactories();
  Switches = ParseSetupSwitches(commandLine, SetupMode);
  if (!Switches.log.empty()) {
    OpenSetupLog(Switches.log);
    LogRunStart(commandLine);
  }
  const int code = LoggedExitCode(RunSetup(instance));
  CoUninitialize();
  return code;
}
