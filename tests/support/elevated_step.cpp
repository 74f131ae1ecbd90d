/*
 * Lets tests run the plug-in helper inside their own process, or have it answer with a preset exit
 * code, and records the parameters it was asked with.
 */
#include "tests/support/elevated_step.h"

#include <shellapi.h>

#include <vector>

#include "install/plugin_helper.h"
#include "install/registration.h"

DWORD InProcessHelperAnswer = kPluginHelperDone;
std::wstring InProcessHelperAsked;

bool InProcessHelperStart(HWND, const std::wstring& parameters, DWORD* exitCode) {
  InProcessHelperAsked = parameters;
  if (InProcessHelperAnswer != kPluginHelperDone) {
    *exitCode = InProcessHelperAnswer;
    return true;
  }
  int count = 0;
  // The first word is parsed as a program name, so a dummy goes in front and argv + 1 skips it.
  LPWSTR* argv = CommandLineToArgvW((L"x " + parameters).c_str(), &count);
  if (!argv) return false;
  const std::vector<std::wstring> args(argv + 1, argv + count);
  LocalFree(argv);
  int code = kPluginHelperRefused;
  RunPluginHelperWith(args, &code);
  *exitCode = static_cast<DWORD>(code);
  return true;
}

void RegisterInstallLocation(const std::wstring& dir) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, UninstallKeyPath, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return;
  // The size is in bytes and includes the terminator: two characters take 6.
  RegSetValueExW(key, L"InstallLocation", 0, REG_SZ, reinterpret_cast<const BYTE*>(dir.c_str()),
                 static_cast<DWORD>((dir.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}
