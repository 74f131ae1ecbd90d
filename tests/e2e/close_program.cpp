// Closes a running program the way its user would, for tests that drive real windows from
// outside: every visible top-level window of the processes started from PROGRAM (a full Windows
// path, compared without regard to case) gets WM_CLOSE, what the close button sends.
//
//   close_program PROGRAM [WAIT_MS]
//
// Exit code 0 once those windows have gone, 1 when none was found, 2 when they stayed longer
// than WAIT_MS (default 15000, stretched on a busy machine), 3 for wrong arguments.
#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "tests/support/machine_pace.h"

namespace {

std::wstring ImageOf(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return {};
  wchar_t path[MAX_PATH * 2] = {};
  DWORD size = MAX_PATH * 2;
  const bool ok = QueryFullProcessImageNameW(process, 0, path, &size) != FALSE;
  CloseHandle(process);
  return ok ? std::wstring(path, size) : std::wstring();
}

struct Search {
  const wchar_t* program;
  std::vector<HWND> windows;
};

std::vector<HWND> WindowsOf(const wchar_t* program) {
  Search search = {program, {}};
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        if (IsWindowVisible(window) && _wcsicmp(ImageOf(window).c_str(), s->program) == 0)
          s->windows.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.windows;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2 || argc > 3) return 3;
  const DWORD waitMs = argc == 3 ? wcstoul(argv[2], nullptr, 10) : 15000;
  const std::vector<HWND> windows = WindowsOf(argv[1]);
  if (windows.empty()) return 1;
  for (HWND window : windows) PostMessageW(window, WM_CLOSE, 0, 0);

  return WaitUntil([&] { return WindowsOf(argv[1]).empty(); }, waitMs, 50) ? 0 : 2;
}
