// Stand-in for an uninstaller that runs as "<directory>\uninstall.exe":
//   uninstall_helper script <directory>
//     writes the cleanup script for <directory>, calls again, and exits: 0 when exactly one
//     script was written, 2 when none was, 3 when the second call rewrote it, 5 when the
//     script deleted "uninstall.exe" while it still ran;
//   uninstall_helper remove <directory> <files> <registry root> <shortcut name>
//                    [<script passes> <done page ms>]
//     runs the removal from "继续卸载" to the done page on a hidden window, with HKCU
//     redirected to HKCU\<registry root>, keeps the done page for the given time (default 0),
//     closes it and exits 0 when the done page was reached (4 otherwise). The cleanup script
//     makes the given number of passes (default the product's).
#include <windows.h>

#include <string>

#include "app/config.h"
#include "install/install_state.h"
#include "ui/ui_state.h"
#include "uninstall/cleanup_script.h"
#include "uninstall/removal.h"
#include "uninstall/uninstall_start.h"

namespace {

bool LastWrite(const std::wstring& path, FILETIME* time) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
  *time = data.ftLastWriteTime;
  return true;
}

int WriteScriptTwice() {
  const std::wstring script =
      CleanupScriptFolder(ProcessElevated()) + CleanupScriptName(GetCurrentProcessId());
  StartCleanupScript();
  FILETIME first = {}, second = {};
  if (!LastWrite(script, &first)) return 2;
  Sleep(300);
  // The script must wait for this process: a running program's file cannot be deleted.
  if (GetFileAttributesW((InstallDir + L"\\uninstall.exe").c_str()) == INVALID_FILE_ATTRIBUTES)
    return 5;
  StartCleanupScript();
  // Gone is fine: the script may already have finished and deleted itself.
  if (LastWrite(script, &second) && CompareFileTime(&first, &second) != 0) return 3;
  return 0;
}

LRESULT CALLBACK HelperWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_TIMER && wparam == kRemovalTimer) {
    RemovalStep(window);
    return 0;
  }
  if (message == WM_DESTROY) {
    if (CleanupPending) StartCleanupScript();
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

int Remove(const std::wstring& files, const std::wstring& registryRoot,
           const std::wstring& shortcutName, DWORD donePageMs) {
  SetupConfig = L"\uFEFF[发布]\r\nfiles=" + files + L"\r\n[快捷方式]\r\ndesktop_name=" +
                shortcutName + L"\r\nstart_menu=" + shortcutName + L"\r\n";
  HKEY root = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, registryRoot.c_str(), 0, KEY_ALL_ACCESS, &root) !=
          ERROR_SUCCESS ||
      RegOverridePredefKey(HKEY_CURRENT_USER, root) != ERROR_SUCCESS)
    return 6;

  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = HelperWindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"ZvUninstallHelperWnd";
  RegisterClassW(&windowClass);
  HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10,
                                nullptr, nullptr, windowClass.hInstance, nullptr);
  if (!window) return 7;

  UiState = 3;
  UninstallPage = 1;
  StartUninstall(window);
  const DWORD start = GetTickCount();
  MSG message;
  while (UninstallPage != 4 && GetTickCount() - start < 20000) {
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    Sleep(5);
  }
  const bool done = UninstallPage == 4 && CleanupPending;
  // The user reads the done page; "关闭" then destroys the window.
  for (const DWORD shown = GetTickCount(); done && GetTickCount() - shown < donePageMs;) {
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    Sleep(20);
  }
  DestroyWindow(window);
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  RegCloseKey(root);
  return done ? 0 : 4;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 1;
  const std::wstring mode = argv[1];
  InstallDir = argv[2];
  if (mode == L"script") return WriteScriptTwice();
  if (mode == L"remove" && argc == 6) return Remove(argv[3], argv[4], argv[5], 0);
  if (mode == L"remove" && argc == 8) {
    CleanupScriptPasses = static_cast<unsigned>(_wtoi(argv[6]));
    return Remove(argv[3], argv[4], argv[5], static_cast<DWORD>(_wtoi(argv[7])));
  }
  return 1;
}
