// The installer without a user: the installation the switches ask for, with every check of the
// interactive road and no question, message box or start of the product.
#pragma once

#include <windows.h>

#include "ui/install_request.h"

// The exit code of an installation refused before anything was written.
int RefusalExitCode(InstallRefusal refusal);

// /S and /VERYSILENT: the whole installation on this thread, without a window; the exit code.
int RunWindowlessInstall();

// /SILENT: starts the installation in the window just created; the window takes no input and
// closes itself at the end or on the first failure.
void StartUnattendedInstall(HWND window);
