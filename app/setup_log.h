// The opt-in log of /LOG="file": UTF-8 with a byte-order mark, one timestamped line per step.
// Off unless opened; a file that cannot be made is no error, the run just has no log.
#pragma once

#include <windows.h>

#include <string>

// Creates (or empties) the file and writes the byte-order mark; the profile path of this user
// is noted so that every line names it as %USERPROFILE%.
void OpenSetupLog(const std::wstring& path);

// Appends one line, when a log is open. Safe from any thread: each line is one appending write.
void LogLine(const std::wstring& text);
// The same with a Win32 error code after the text (" (error N)"), when `error` is not 0.
void LogResult(const std::wstring& text, bool succeeded, DWORD error);

// `text` with every occurrence of `profile` (ignoring case) replaced by "%USERPROFILE%".
std::wstring MaskProfilePath(const std::wstring& text, const std::wstring& profile);

// "YYYY-MM-DD hh:mm:ss.mmm text\r\n" in UTF-8.
std::string LogLineBytes(const SYSTEMTIME& time, const std::wstring& text);
