// Moves the release's VST3 plug-in folder into the system's shared VST3 folder, where hosts
// look for plug-ins.
#pragma once

#include <string>

// Fixed, not looked up: hosts search exactly this folder.
constexpr wchar_t Vst3TargetFolder[] = L"C:\\Program Files\\Common Files\\VST3\\ZV VST";

// Copies every file and sub-folder of `source` into `target` (created with its parents first),
// overwriting files of the same name and leaving others. True when everything was copied.
bool CopyFolderTree(const std::wstring& source, const std::wstring& target);

// Copies `source` into `target` and removes `source` only when the copy succeeded, so that a
// failed copy (no rights for the shared folder) still leaves the plug-in in the release.
void MovePluginFolder(const std::wstring& source, const std::wstring& target);

// MovePluginFolder(InstallDir + "\ZV VST", Vst3TargetFolder). Never fails the installation.
void DeployVst3Plugin();
