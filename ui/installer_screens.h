// The installer's own screens, their input and the install's messages (see role_screens.h).
#pragma once

#include "ui/role_screens.h"

// Plugs the installer's screens in; a program that installs calls it before its window exists.
// Linking this file links them and the payload and install jobs behind them.
void UseInstallerScreens();
