#include "ui/unattended_end.h"

#include "app/exit_codes.h"
#include "app/setup_log.h"

int EndUnattendedInstall(HWND window, int code, const std::wstring& why) {
  LogLine(L"installation ended: " + why);
  ExitOutcome = code;
  if (window && IsWindow(window)) DestroyWindow(window);
  return code;
}
