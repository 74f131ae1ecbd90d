// Whether this run is the uninstaller; decided once at start-up.
#pragma once

extern bool SetupMode;  // true = uninstall

// "/uninstall" anywhere in the command line (case-sensitive), or an executable whose file name is
// "uninstall.exe" in any case. Either argument may be null.
bool IsUninstallRun(const wchar_t* commandLine, const wchar_t* modulePath);

// Decides SetupMode from the process's command line and its own executable path.
void DecideSetupMode(const wchar_t* commandLine);
