/*
 * Defines the shared pointer to the installer's screens, null at start.
 */
#include "ui/role_screens.h"

const InstallerScreens* Installer = nullptr;
