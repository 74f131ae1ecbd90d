// The removal of the plug-in copy that the installation recorded, and of the product's own key.
#pragma once

#include <windows.h>

// Why the recorded copy stayed: in the common folder its removal needed the consent prompt, and
// that was refused or not allowed (runs without a window); in the user's own folder, which needs
// no rights, a file of it was in use.
enum class PluginKept { kNo, kNeedsRights, kInUse };
extern PluginKept PluginCopyKept;

// Removes exactly the recorded copy (a record that names anything but the product's folder in
// one of the two VST3 folders is ignored): directly where this process may, else from the common
// folder through the elevated step owned by `window`. Then deletes the product's own key.
void RemoveRecordedPlugin(HWND window);
