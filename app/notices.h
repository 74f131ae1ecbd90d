// One-line notices: a text with an expiry tick, drawn while the frame's tick is below it.
#pragma once

#include <windows.h>

#include <string>

struct Notice {
  std::wstring text;
  DWORD expiry = 0;
};

extern Notice InstallNotice;
extern Notice UninstallNotice;

// InstallNotice = text for 3500 ms from now; replaces any notice showing.
void ShowInstallNotice(const std::wstring& text);

// UninstallNotice = text for durationMs from now; replaces any notice showing. The only place
// that sets it.
void ShowUninstallNotice(const std::wstring& text, DWORD durationMs);

// Whether `notice` is drawn in a frame taken at `tick` (unsigned tick arithmetic).
bool NoticeVisible(const Notice& notice, DWORD tick);
