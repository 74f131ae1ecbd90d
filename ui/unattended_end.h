// The end of an unattended installation that did not succeed.
#pragma once

#include <windows.h>

#include <string>

// The one place an unattended installation ends without success: records `code` and why, and
// closes the window when there is one. Returns `code`.
int EndUnattendedInstall(HWND window, int code, const std::wstring& why);

// The code of a failed installation: 112 when a file could not be written for want of disk
// space, else 1603.
int InstallFailureExitCode();
