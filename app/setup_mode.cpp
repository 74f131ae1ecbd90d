/*
 * Chooses between installer and uninstaller from the command line first, then from the
 * executable's file name, and keeps the answer in SetupMode.
 */
#include "app/setup_mode.h"

#include <windows.h>

#include <cwchar>

bool SetupMode = false;

bool IsUninstallRun(const wchar_t* commandLine, const wchar_t* modulePath) {
  if (commandLine && wcsstr(commandLine, L"/uninstall")) return true;
  if (!modulePath) return false;
  const wchar_t* slash = wcsrchr(modulePath, L'\\');
  // A path without a backslash is taken as the bare file name.
  const wchar_t* name = slash ? slash + 1 : modulePath;
  return CompareStringOrdinal(name, -1, L"uninstall.exe", -1, TRUE) == CSTR_EQUAL;
}

void DecideSetupMode(const wchar_t* commandLine) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  SetupMode = IsUninstallRun(commandLine, path);
}
