// Whether the installed main program (InstallDir + "\" + main_exe) is running. Both tests answer
// false when they cannot tell; a copy of the program started elsewhere is not seen.
#pragma once

#include <string>
#include <vector>

// InstallDir, trailing separators trimmed, + "\" + the configured main_exe, built afresh on
// every call.
std::wstring MainProgramPath();

// True when the program file exists but cannot be opened for writing because a process uses it
// (its image is mapped while it runs). The file is never changed.
bool MainProgramLocked();

// True when some process's full image path equals MainProgramPath(), ignoring case.
bool MainProgramRunning();

// True when any of the program files `paths` is in use: it cannot be opened for writing because
// its image is mapped, or some process's image path is it.
bool AnyProgramInUse(const std::vector<std::wstring>& paths);
