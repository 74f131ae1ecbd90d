#include "ui/unattended_end.h"

#include "app/exit_codes.h"

int EndUnattendedInstall(HWND window, int code, const std::wstring& why) {
  (void)why;
  ExitOutcome = code;
  if (window && IsWindow(window)) DestroyWindow(window);
  return code;
}
