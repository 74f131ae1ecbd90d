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
//   uninstall_helper elevate <directory> <report file> <allowed|denied|unknown> <0|1>
//     presses "继续卸载" on a hidden window in a process that counts as not elevated, with the
//     given answer to the deletion attempt and a start through the consent prompt that
//     succeeds (1) or is refused (0); writes what StartUninstall did as UTF-8 lines
//     "name=value" into the report file and exits 0.
//   uninstall_helper silent <directory> <registry root> <allowed|denied> <switches>
//     the unattended removal the switches ask for ("/uninstall /S" or "/uninstall /SILENT"),
//     with HKCU redirected as for "remove", in a process that counts as not elevated with the
//     given answer to the deletion attempt; a start through the consent prompt is recorded and
//     succeeds without starting anything. A windowless run exits with its exit code, or 9 when
//     it went to the prompt; a run with a window exits 0 when it started the elevated copy and
//     closed without removing anything, 4 otherwise. The parameters given to the prompt go to
//     <directory>.parameters.
#include <windows.h>

#include <string>

#include "app/config.h"
#include "app/exit_codes.h"
#include "app/install_state.h"
#include "app/notices.h"
#include "app/setup_mode.h"
#include "app/setup_switches.h"
#include "app/ui_state.h"
#include "tests/support/machine_pace.h"
#include "uninstall/cleanup_script.h"
#include "uninstall/removal.h"
#include "uninstall/unattended_removal.h"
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

// The hidden window that stands in for the uninstaller's own.
HWND CreateHelperWindow() {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = HelperWindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"ZvUninstallHelperWnd";
  RegisterClassW(&windowClass);
  return CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr,
                         nullptr, windowClass.hInstance, nullptr);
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

  HWND window = CreateHelperWindow();
  if (!window) return 7;

  UiState = 3;
  UninstallPage = 1;
  StartUninstall(window);
  MSG message;
  WaitUntil(
      [&] {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        return UninstallPage == 4;
      },
      20000, 5);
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

// What the elevation road handed to the consent prompt, and what the real deletion attempt
// answered for the running uninstaller.
struct ElevationRecord {
  int starts = 0;
  std::wstring verb, file, parameters;
  HWND owner = nullptr;
  ULONG mask = 0;
  int show = 0;
} Recorded;
DeleteAccess AnsweredAccess = DeleteAccess::kUnknown;
BOOL StartAnswer = FALSE;

BOOL WINAPI RecordStart(SHELLEXECUTEINFOW* info) {
  ++Recorded.starts;
  Recorded.verb = info->lpVerb ? info->lpVerb : L"";
  Recorded.file = info->lpFile ? info->lpFile : L"";
  Recorded.parameters = info->lpParameters ? info->lpParameters : L"";
  Recorded.owner = info->hwnd;
  Recorded.mask = info->fMask;
  Recorded.show = info->nShow;
  return StartAnswer;
}

const wchar_t* AccessName(DeleteAccess access) {
  return access == DeleteAccess::kAllowed  ? L"allowed"
         : access == DeleteAccess::kDenied ? L"denied"
                                           : L"unknown";
}

bool WriteUtf8File(const std::wstring& path, const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                      nullptr, nullptr);
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return true;
}

int Elevate(const std::wstring& report, const std::wstring& access, bool startSucceeds) {
  SetupConfig = L"\uFEFF[发布]\r\nfiles=Lirvox.exe\r\n[快捷方式]\r\ndesktop_name=ZvElevateTest\r\n"
                L"start_menu=ZvElevateTest\r\n";
  const DeleteAccess real = TryDeleteAccess(InstallDir + L"\\uninstall.exe");
  AnsweredAccess = access == L"allowed"  ? DeleteAccess::kAllowed
                   : access == L"denied" ? DeleteAccess::kDenied
                                         : DeleteAccess::kUnknown;
  StartAnswer = startSucceeds;
  ElevationQuery = [] { return false; };
  DeleteAccessQuery = [](const std::wstring&) { return AnsweredAccess; };
  ElevatedStart = RecordStart;

  HWND window = CreateHelperWindow();
  if (!window) return 7;
  UiState = 3;
  UninstallPage = 1;
  const DWORD pressed = GetTickCount();
  StartUninstall(window);
  const DWORD returned = GetTickCount();
  const bool alive = IsWindow(window) != FALSE;
  const int page = UninstallPage;
  if (alive) DestroyWindow(window);

  std::wstring text;
  text += L"starts=" + std::to_wstring(Recorded.starts) + L"\n";
  text += L"verb=" + Recorded.verb + L"\n";
  text += L"file=" + Recorded.file + L"\n";
  text += L"parameters=" + Recorded.parameters + L"\n";
  text += L"owner=" + std::wstring(Recorded.owner == window ? L"window" : L"other") + L"\n";
  text += L"noasync=" + std::to_wstring((Recorded.mask & SEE_MASK_NOASYNC) != 0) + L"\n";
  text += L"show=" + std::to_wstring(Recorded.show) + L"\n";
  text += L"window=" + std::wstring(alive ? L"kept" : L"destroyed") + L"\n";
  text += L"page=" + std::to_wstring(page) + L"\n";
  text += L"notice=" + UninstallNotice.text + L"\n";
  text += L"notice ms=" + std::to_wstring(UninstallNotice.expiry - pressed) + L"\n";
  // Set somewhere inside the call: how long the call took on a busy machine is not the notice's.
  text += L"notice ms after the call=" +
          std::to_wstring(static_cast<int>(UninstallNotice.expiry - returned)) + L"\n";
  text += L"real access=" + std::wstring(AccessName(real)) + L"\n";
  return WriteUtf8File(report, text) ? 0 : 8;
}

int Silent(const std::wstring& registryRoot, const std::wstring& access,
           const std::wstring& switches) {
  SetupConfig = L"\uFEFF[发布]\r\nfiles=Lirvox.exe\r\n[快捷方式]\r\ndesktop_name=ZvSilentTest\r\n"
                L"start_menu=ZvSilentTest\r\n";
  HKEY root = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, registryRoot.c_str(), 0, KEY_ALL_ACCESS, &root) !=
          ERROR_SUCCESS ||
      RegOverridePredefKey(HKEY_CURRENT_USER, root) != ERROR_SUCCESS)
    return 6;
  AnsweredAccess = access == L"allowed" ? DeleteAccess::kAllowed : DeleteAccess::kDenied;
  StartAnswer = TRUE;
  ElevationQuery = [] { return false; };
  DeleteAccessQuery = [](const std::wstring&) { return AnsweredAccess; };
  ElevatedStart = RecordStart;
  SetupMode = true;
  Switches = ParseSetupSwitches(switches.c_str(), true);
  const std::wstring dir = InstallDir;

  int code = 0;
  if (Switches.ui == SetupUi::kNone) {
    code = RunWindowlessRemoval();
    if (Recorded.starts) code = 9;
  } else {
    HWND window = CreateHelperWindow();
    if (!window) return 7;
    UiState = 3;
    StartUnattendedRemoval(window);
    // The elevated copy removes; this one started it, closed its window and now waits for it.
    code = Recorded.starts == 1 && !IsWindow(window) && UninstallPage != 4 ? 0 : 4;
    if (IsWindow(window)) DestroyWindow(window);
  }
  WriteUtf8File(dir + L".parameters", Recorded.parameters);
  RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  RegCloseKey(root);
  return code;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 1;
  const std::wstring mode = argv[1];
  InstallDir = argv[2];
  if (mode == L"script") return WriteScriptTwice();
  if (mode == L"elevate" && argc == 6) return Elevate(argv[3], argv[4], argv[5][0] == L'1');
  if (mode == L"remove" && argc == 6) return Remove(argv[3], argv[4], argv[5], 0);
  if (mode == L"silent" && argc == 6) return Silent(argv[3], argv[4], argv[5]);
  if (mode == L"remove" && argc == 8) {
    CleanupScriptPasses = static_cast<unsigned>(_wtoi(argv[6]));
    return Remove(argv[3], argv[4], argv[5], static_cast<DWORD>(_wtoi(argv[7])));
  }
  return 1;
}
