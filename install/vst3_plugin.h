// Moves the release's VST3 plug-in folder where hosts look for plug-ins: the common VST3 folder
// when this process may write there or the user lets one elevated step do it, else the user's
// own VST3 folder. Where it went is recorded for the uninstaller.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "install/vst3_places.h"

// Copies every file and sub-folder of `source` into `target` (created with its parents first),
// overwriting files of the same name and leaving others; links in `source` are not followed.
// True when everything was copied.
bool CopyFolderTree(const std::wstring& source, const std::wstring& target);

// Copies the top-level entries of `source` into `target`, each replacing an earlier copy of the
// same name (so an earlier release's stale files go, and nothing else of `target`); `bundles`
// gets the names copied. False when the copy was incomplete or `source` has nothing.
bool CopyPluginBundles(const std::wstring& source, const std::wstring& target,
                       std::vector<std::wstring>* bundles);

// CopyPluginBundles, then `source` removed only when the copy was complete: otherwise the
// plug-in stays in the release.
bool MovePluginFolder(const std::wstring& source, const std::wstring& target,
                      std::vector<std::wstring>* bundles = nullptr);

// Removes the `bundles` of `folder` (links as links, never entered) and `folder` when it is then
// empty; true when every bundle is gone.
bool RemovePluginBundles(const std::wstring& folder, const std::vector<std::wstring>& bundles);

// Whether the deployment may show the consent prompt (false in runs without a window).
extern bool PluginPromptAllowed;

// Where this process's deployment put the plug-in.
extern PluginPlace DeployedPluginPlace;

// The elevated copy of `installDir`'s plug-in into the common folder, through the consent prompt
// owned by `owner`; true when it copied everything. Replaceable by tests.
extern bool (*ElevatedPluginCopy)(HWND owner, const std::wstring& installDir);

// The deployment of InstallDir + "\ZV VST" for a ticked "安装 VST3 版本". Never fails the
// installation.
void DeployVst3Plugin();
