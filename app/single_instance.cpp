#include "app/single_instance.h"

#include <windows.h>

#include "app/config.h"

std::wstring SetupLockName(const std::wstring& productName) {
  std::wstring name = L"Local\\ZvSetup-" + productName;
  for (size_t i = 6; i < name.size(); ++i)
    if (name[i] == L'\\') name[i] = L'_';
  return name;
}

bool TakeSetupLock() {
  const std::wstring name = SetupLockName(ConfigGet(L"基本信息", L"name", L"Lirvox"));
  // Never closed: the system releases it when the process ends, however it ends.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  if (!mutex) return true;  // no lock to be had: nothing to tell the two runs apart by
  return GetLastError() != ERROR_ALREADY_EXISTS;
}

void ShowRunningSetup() {
  HWND window = FindWindowW(L"ZvSetupWnd", nullptr);
  if (!window) return;
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  SetForegroundWindow(window);
}
