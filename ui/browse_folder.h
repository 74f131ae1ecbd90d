// The folder picker of the options panel.
#pragma once

#include <windows.h>

#include <string>

// Asks for a folder and makes InstallDir the product's own folder below it; nothing on cancel.
void BrowseForInstallDir(HWND window);

// The installation directory for a chosen folder: the product's folder name is always added, so
// the product never spreads its files over a folder the user picked ("E:\" gives "E:\Lirvox").
std::wstring InstallDirForChosenFolder(const std::wstring& folder, const std::wstring& name);

// A folder was chosen: InstallDir follows it and the field blinks for 0.7 s.
void AcceptChosenFolder(HWND window, const std::wstring& folder);
