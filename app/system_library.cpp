#include "app/system_library.h"

namespace {

using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);

// Present exactly where the LOAD_LIBRARY_SEARCH_* flags are understood.
SetDefaultDllDirectoriesFn DefaultDirectoriesCall() {
  return reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
}

}  // namespace

void RestrictDllSearchToSystem() {
  if (SetDefaultDllDirectoriesFn restrict = DefaultDirectoriesCall()) {
    restrict(LOAD_LIBRARY_SEARCH_SYSTEM32);
  } else {
    // Without the update the program's folder cannot leave the search; the current folder can,
    // and our own loads name full paths.
    SetDllDirectoryW(L"");
  }
}

std::wstring SystemLibraryPath(const std::wstring& systemFolder, const wchar_t* name) {
  std::wstring path = systemFolder;
  if (!path.empty() && path.back() != L'\\') path += L'\\';
  return path + name;
}

HMODULE LoadSystemLibrary(const wchar_t* name) {
  if (DefaultDirectoriesCall()) return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  // With a full path the DLL's own dependencies are looked for in its folder first.
  return LoadLibraryExW(SystemLibraryPath(folder, name).c_str(), nullptr,
                        LOAD_WITH_ALTERED_SEARCH_PATH);
}

FARPROC SystemProc(const wchar_t* library, const char* function) {
  HMODULE module = LoadSystemLibrary(library);
  return module ? GetProcAddress(module, function) : nullptr;
}
