// Runs without a user: the installation or removal chosen by the switches, with every check of
// the interactive road and no question, message box or start of the product.
#pragma once

#include <windows.h>

#include <string>

#include "ui/install_request.h"
#include "ui/unattended_end.h"

// The exit code of an installation refused before anything was written.
int RefusalExitCode(InstallRefusal refusal);

// The log's first lines: product and version, role, command line, Windows, elevation.
void LogRunStart(const wchar_t* commandLine);
// The log's last line; returns `code`.
int LoggedExitCode(int code);

// /S and /VERYSILENT: the whole installation or removal on this thread, without a window;
// returns the exit code.
int RunWindowlessSetup();

// /SILENT: starts the installation (or the removal) in the window just created; the window
// takes no input and closes itself at the end or on the first failure.
void StartUnattendedWindow(HWND window);
