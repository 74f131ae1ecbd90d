/*
 * Defines two global install switches, both on until other code clears them.
 */
#include "install/install_options.h"

bool CreateDesktopShortcut = true;
bool InstallVst3 = true;
