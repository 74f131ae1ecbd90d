// Who holds a file that could not be replaced: the program the Restart Manager names, so that the
// failure notice can tell the user what to close.
#pragma once

#include <windows.h>

#include <string>

// The name of the first application that has `path` open ("" when none is known, or the Restart
// Manager is not there). rstrtmgr.dll is loaded from System32.
std::wstring FileHolderName(const std::wstring& path);

// The query the install job asks, FileHolderName unless a test replaced it.
extern std::wstring (*FileHolderQuery)(const std::wstring& path);

// The failure text for the release file `relative` that could not be written: the holder's name
// when one is known, else what the system's error code says in a few words.
std::wstring UnwrittenFileText(const std::wstring& relative, const std::wstring& holder, DWORD error);
