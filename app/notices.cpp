/*
 * Stores each notice with the tick at which it runs out.
 */
#include "app/notices.h"

Notice InstallNotice;
Notice UninstallNotice;

void ShowInstallNotice(const std::wstring& text) {
  InstallNotice.text = text;
  InstallNotice.expiry = GetTickCount() + 3500;
}

void ShowUninstallNotice(const std::wstring& text, DWORD durationMs) {
  UninstallNotice.text = text;
  UninstallNotice.expiry = GetTickCount() + durationMs;
}

bool NoticeVisible(const Notice& notice, DWORD tick) {
  // A notice that was never set has empty text and stays hidden.
  return !notice.text.empty() && tick < notice.expiry;
}
