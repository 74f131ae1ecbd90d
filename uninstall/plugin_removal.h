// The removal of the plug-in copy that the installation recorded, and of the product's own key.
#pragma once

#include <windows.h>

// The recorded copy in the common folder stayed: its removal needed the consent prompt, and that
// was refused or not allowed (runs without a window).
extern bool PluginCopyKept;

// Removes exactly the recorded copy (a record that names anything but the product's folder in
// one of the two VST3 folders is ignored): directly where this process may, else from the common
// folder through the elevated step owned by `window`. Then deletes the product's own key.
void RemoveRecordedPlugin(HWND window);
