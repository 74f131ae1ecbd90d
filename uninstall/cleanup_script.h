// The hidden batch script that removes what a running uninstaller cannot: "uninstall.exe" and
// the emptied installation directory, once the process has ended; then itself.
#pragma once

#include <windows.h>

#include <string>

// Set the first time a script is about to be written: at most one per process.
extern bool CleanupScriptStarted;

// How many passes the script makes before it gives up (each pass tries once and pauses briefly).
constexpr unsigned kCleanupPasses = 600;
// The passes of the script StartCleanupScript writes: kCleanupPasses; tests make it shorter.
extern unsigned CleanupScriptPasses;

// The script for `directory`, named exactly as given (not trimmed). For a directory that is a
// link the link is removed only after "uninstall.exe" has gone through it.
std::wstring CleanupScriptText(const std::wstring& directory, bool directoryIsLink = false,
                               unsigned passes = kCleanupPasses);

// Whether the script can name `directory` itself: cmd would expand "%" and, with delayed
// expansion, "!" (and drop carets on such lines), so such a directory gets no script.
bool ScriptCanName(const std::wstring& directory);

// "zvuninst_" + decimal process id + ".bat".
std::wstring CleanupScriptName(DWORD processId);

// The text in code page 936, which the script switches to before it names the directory,
// whatever the system's ANSI code page. False when it is empty or holds a character that code
// page 936 cannot hold (no best-fit look-alikes).
bool CleanupScriptBytes(const std::wstring& text, std::string* bytes);

// Where the script is written, ending in a backslash: the user's temporary folder, or when
// elevated the Temp folder of the Windows folder, where the user's own unelevated processes
// cannot rewrite an administrator's file while cmd reads it. Empty when unknown.
std::wstring CleanupScriptFolder(bool elevated);

// cmd.exe in `systemFolder` running the script once, without AutoRun commands.
std::wstring CleanupCommandLine(const std::wstring& systemFolder, const std::wstring& script);

// Writes and starts the script for InstallDir once, when InstallDir is this uninstaller's
// directory. Failures are silent: the directory then stays. Called as the window goes, right
// before the process ends, so that the script's passes are not used up while the done page is
// still open (the running "uninstall.exe" cannot be deleted before the process has ended).
void StartCleanupScript();
