/*
 * Tells whether programs are in use by two tests: whether the file refuses to be opened for
 * writing, and whether a running process's image path equals it. MainProgramLocked and
 * MainProgramRunning apply one test each to the configured main program; AnyProgramInUse applies
 * both to a caller's list, files first.
 */
#include "install/running_instance.h"

#include <windows.h>
#include <tlhelp32.h>

#include "app/config.h"
#include "app/install_state.h"
#include "install/install_dir_path.h"

std::wstring MainProgramPath() {
  // The system reports image paths without doubled separators; a stored "D:\Apps\Lirvox\" must
  // still match them.
  return JoinInstallPath(WithoutTrailingSeparators(InstallDir),
                         ConfigGet(L"发布", L"main_exe", L"Lirvox.exe"));
}

namespace {

bool ProgramLocked(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  // A missing file or denied access fails with another code and counts as not locked. With share
  // mode 0, a handle some process holds open conflicts just as a mapped image does.
  if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
  CloseHandle(file);
  return false;
}

bool SamePath(const wchar_t* a, DWORD length, const std::wstring& b) {
  return CompareStringOrdinal(a, static_cast<int>(length), b.c_str(), static_cast<int>(b.size()),
                              TRUE) == CSTR_EQUAL;
}

// Whether some process's image is one of `programs`.
bool AnyProcessRunsFrom(const std::vector<std::wstring>& programs) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;

  bool running = false;
  PROCESSENTRY32W entry = {};
  // Process32FirstW fails unless the size is set.
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more && !running;
       more = Process32NextW(snapshot, &entry)) {
    // Protected processes refuse even a limited query; they are skipped.
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
    if (!process) continue;
    wchar_t image[MAX_PATH];
    // In: the buffer's capacity; out: the characters written without the zero, so it is set again
    // for each process.
    DWORD length = MAX_PATH;
    if (QueryFullProcessImageNameW(process, 0, image, &length))
      for (const std::wstring& program : programs) running = running || SamePath(image, length, program);
    CloseHandle(process);
  }
  CloseHandle(snapshot);
  return running;
}

}  // namespace

bool MainProgramLocked() { return ProgramLocked(MainProgramPath()); }

bool MainProgramRunning() { return AnyProcessRunsFrom({MainProgramPath()}); }

bool AnyProgramInUse(const std::vector<std::wstring>& paths) {
  for (const std::wstring& path : paths)
    if (ProgramLocked(path)) return true;
  return !paths.empty() && AnyProcessRunsFrom(paths);
}
