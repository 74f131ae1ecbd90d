/*
 * Ends a failed unattended run by logging the reason, storing the exit code and destroying any
 * live window, and derives that code from the error of the first unwritten file.
 */
#include "ui/unattended_end.h"

#include "app/exit_codes.h"
#include "app/setup_log.h"
#include "payload/unwritten_files.h"

int EndUnattendedInstall(HWND window, int code, const std::wstring& why) {
  LogLine(L"installation ended: " + why);
  ExitOutcome = code;
  if (window && IsWindow(window)) DestroyWindow(window);
  return code;
}

int InstallFailureExitCode() {
  std::wstring path;
  DWORD error = 0;
  if (FirstUnwrittenFile(&path, &error) &&
      (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL))
    return kExitDiskFull;
  return kExitFailed;
}
