// Typing into the installation-directory field of the options panel. The caret always sits at
// the end of the text.
#pragma once

#include <windows.h>

#include <string>

// Typed and pasted directories are at most this many UTF-16 code units.
constexpr size_t kDirFieldLimit = 200;

// One typed character while the field has the focus; Ctrl+V (22) pastes the clipboard's text.
void DirFieldChar(HWND window, wchar_t c);

// `dir` after typing the character c (Backspace, control characters and the limit applied);
// Ctrl+V is not handled here.
std::wstring DirFieldAfterChar(const std::wstring& dir, wchar_t c);

// `dir` after pasting `pasted`: its trimmed text replaces the field when 1 to 200 code units
// long, else the field stays as it was.
std::wstring DirFieldAfterPaste(const std::wstring& dir, const std::wstring& pasted);
