/*
 * Finds which application has a file open and words the message for a file that could not be
 * written. FileHolderName loads the Restart Manager library, asks it within one session and
 * unloads it; a failure on the way gives an empty name. UnwrittenFileText takes such a name as an
 * argument and falls back on the error code when it is empty.
 */
#include "install/file_holders.h"

#include <restartmanager.h>

#include <vector>

#include "app/system_library.h"

namespace {

using StartSession = DWORD(WINAPI*)(DWORD*, DWORD, WCHAR[]);
using EndSession = DWORD(WINAPI*)(DWORD);
using RegisterResources = DWORD(WINAPI*)(DWORD, UINT, LPCWSTR[], UINT, RM_UNIQUE_PROCESS[], UINT,
                                         LPCWSTR[]);
using GetList = DWORD(WINAPI*)(DWORD, UINT*, UINT*, RM_PROCESS_INFO[], LPDWORD);

template <typename F>
F Entry(HMODULE module, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

std::wstring AskRestartManager(HMODULE rm, const std::wstring& path) {
  const auto start = Entry<StartSession>(rm, "RmStartSession");
  const auto end = Entry<EndSession>(rm, "RmEndSession");
  const auto registerFiles = Entry<RegisterResources>(rm, "RmRegisterResources");
  const auto list = Entry<GetList>(rm, "RmGetList");
  if (!start || !end || !registerFiles || !list) return {};
  DWORD session = 0;
  WCHAR key[CCH_RM_SESSION_KEY + 1] = {};
  if (start(&session, 0, key) != ERROR_SUCCESS) return {};
  std::wstring holder;
  LPCWSTR files[] = {path.c_str()};
  if (registerFiles(session, 1, files, 0, nullptr, 0, nullptr) == ERROR_SUCCESS) {
    UINT needed = 0, count = 0;
    DWORD reasons = 0;
    std::vector<RM_PROCESS_INFO> apps;
    // The list may grow between the two calls; a second round settles it.
    for (int round = 0; round < 2; ++round) {
      // With no holder the first round succeeds with count 0. With two, it gets ERROR_MORE_DATA
      // and needed 2, and the second round offers room for 2. If the list has outgrown that too,
      // count ends at 0 and no name is given.
      count = static_cast<UINT>(apps.size());
      const DWORD result = list(session, &needed, &count, apps.empty() ? nullptr : apps.data(), &reasons);
      if (result == ERROR_SUCCESS) break;
      if (result != ERROR_MORE_DATA) {
        count = 0;
        break;
      }
      apps.resize(needed);
      count = 0;
    }
    if (count > 0 && !apps.empty()) holder = apps[0].strAppName;
  }
  // Nothing returns between the successful start and here, so a started session is always ended.
  end(session);
  return holder;
}

}  // namespace

std::wstring FileHolderName(const std::wstring& path) {
  HMODULE rm = LoadSystemLibrary(L"rstrtmgr.dll");
  if (!rm) return {};
  const std::wstring holder = AskRestartManager(rm, path);
  // The entry points are valid only while the module is loaded, so it is released after the query.
  FreeLibrary(rm);
  return holder;
}

std::wstring (*FileHolderQuery)(const std::wstring& path) = FileHolderName;

std::wstring UnwrittenFileText(const std::wstring& relative, const std::wstring& holder, DWORD error) {
  std::wstring text = L"无法写入文件：" + relative;
  if (!holder.empty()) return text + L"（正被 " + holder + L" 使用，请关闭后重新安装）";
  switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return text + L"（正被其他程序使用，请关闭后重新安装）";
    case ERROR_ACCESS_DENIED:
      return text + L"（没有写入权限）";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return text + L"（磁盘空间不足）";
    default:
      return text;
  }
}
