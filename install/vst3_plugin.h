// Moves the release's VST3 plug-in folder where hosts look for plug-ins: the common VST3 folder
// when this process may write there or the user lets one elevated step do it, else the user's
// own VST3 folder. Where it went is recorded for the uninstaller.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "install/plugin_bundles.h"
#include "install/vst3_places.h"
#include "payload/install_journal.h"

// Whether the deployment may show the consent prompt (false in runs without a window).
extern bool PluginPromptAllowed;

// Where this process's deployment put the plug-in.
extern PluginPlace DeployedPluginPlace;

// The elevated copy of `installDir`'s plug-in into the common folder, through the consent prompt
// owned by `owner`; true when it copied everything. Replaceable by tests.
extern bool (*ElevatedPluginCopy)(HWND owner, const std::wstring& installDir);

// Puts back the common folder's product folder bundles that the elevated step copied for the
// attempt of `journal`, through that step (/vst3remove, or /vst3restore when it overwrote earlier
// ones): this process may lack the rights. False for any other path, in runs that may not
// prompt, or when the step did not do it all.
bool UndoElevatedBundles(const Journal& journal, const std::vector<std::wstring>& added,
                         const std::vector<std::wstring>& replaced);

// The deployment of InstallDir + "\ZV VST" for a ticked "安装 VST3 版本". Never fails the
// installation.
void DeployVst3Plugin();

// Removes the earlier release's copy at the other plug-in place, which DeployVst3Plugin leaves
// while an attempt's journal runs so that an undo finds it where it was: called once the
// installation is committed.
void RemoveEarlierPluginCopy();
