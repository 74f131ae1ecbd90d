// The uninstaller without a user: the removal the switches ask for, with the location check,
// the protected folders and the elevation rule of the interactive road, and no feedback.
#pragma once

#include <windows.h>

// /S and /VERYSILENT: the whole removal on this thread, without a window; the exit code. Where
// the directory needs administrator rights and this process has none it removes nothing and
// answers 740: a prompt nobody answers would hold the script.
int RunWindowlessRemoval();

// /SILENT: starts the removal in the window just created (the elevated copy where needed); the
// window takes no input and closes itself at the end.
void StartUnattendedRemoval(HWND window);

// The log's first lines: product and version, role, command line, Windows, elevation.
void LogRunStart(const wchar_t* commandLine);
// The log's last line; returns `code`.
int LoggedExitCode(int code);
