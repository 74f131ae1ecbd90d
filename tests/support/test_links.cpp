/*
 * Makes, recognises and removes directory links, choosing between the Windows API and Linux
 * programs by asking UnderWine. On the Linux route UnixPath translates the paths, RunUnix starts
 * the program, and success is judged by polling the file system for the expected result.
 */
#include "tests/support/test_links.h"

#include <windows.h>

#include <functional>

#include "tests/support/machine_pace.h"
#include "tests/support/test_paths.h"

namespace {

std::wstring UnixPath(const std::wstring& path) {
  using ToUnix = char*(CDECL*)(const wchar_t*);
  // This export exists only in Wine's kernel32, so it is looked up at run time; elsewhere the
  // result is an empty path.
  auto toUnix = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  char* unix = toUnix ? toUnix(path.c_str()) : nullptr;
  if (!unix) return {};
  std::wstring result = Widen(unix);
  // Wine allocates the name on the process heap, and the caller has to free it there.
  HeapFree(GetProcessHeap(), 0, unix);
  return result;
}

// Runs a Linux program and waits up to 5 s (stretched on a busy machine) for `done`: Wine's
// handle for such a process does not tell when it has finished.
bool RunUnix(const std::wstring& program, const std::wstring& arguments,
             const std::function<bool()>& done) {
  // CreateProcessW may write into its command line, so it needs a modifiable string of its own.
  std::wstring command = program + L" " + arguments;
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW((L"Z:" + program).c_str(), command.data(), nullptr, nullptr, FALSE, 0,
                      nullptr, nullptr, &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return WaitUntil(done, 5000, 20);
}

}  // namespace

bool UnderWine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

bool IsFolderLink(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set and would pass both flag tests, so it is ruled out
  // first.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool MakeFolderLink(const std::wstring& link, const std::wstring& target) {
  if (!UnderWine())
    return CreateSymbolicLinkW(link.c_str(), target.c_str(),
                               SYMBOLIC_LINK_FLAG_DIRECTORY |
                                   SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
           IsFolderLink(link);
  const std::wstring from = UnixPath(target), to = UnixPath(link);
  if (from.empty() || to.empty()) return false;
  // With -n an existing link at that place is replaced; without it ln would follow the link and
  // put the new one inside its target.
  return RunUnix(L"\\bin\\ln", L"-sfn \"" + from + L"\" \"" + to + L"\"",
                 [&] { return IsFolderLink(link); });
}

void RemoveFolderLink(const std::wstring& link) {
  if (!IsFolderLink(link)) return;
  if (!UnderWine()) {
    // On a directory reparse point this removes the link and leaves the target's contents alone.
    RemoveDirectoryW(link.c_str());
    return;
  }
  RunUnix(L"\\bin\\rm", L"-f \"" + UnixPath(link) + L"\"",
          [&] { return GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES; });
}
