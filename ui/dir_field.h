// Typing into the installation-directory field of the options panel, at an insertion point that
// the arrows, Home and End move (Shift extends a selection). A directory put there another way
// (the folder picker, the starting directory) puts the insertion point at its end.
#pragma once

#include <windows.h>

#include <string>

#include "uninstall_ui/feedback_edit.h"

// The field's text as an edit: InstallDir with its insertion point and selection.
TextEdit DirFieldEdit();

// Typed and pasted directories are at most this many UTF-16 code units.
constexpr size_t kDirFieldLimit = 200;

// One typed character while the field has the focus; Ctrl+V (22) pastes the clipboard's text.
void DirFieldChar(HWND window, wchar_t c);

// `edit` after typing the character c at its insertion point (Backspace, Ctrl+A, control
// characters and the limit applied; a typed character replaces the selection); Ctrl+V is not
// handled here.
void DirFieldEditChar(TextEdit* edit, wchar_t c);

// The same with the insertion point at the end of `dir`.
std::wstring DirFieldAfterChar(const std::wstring& dir, wchar_t c);

// Left, Right, Home, End (Shift extends the selection) and Delete; false for every other key.
bool DirFieldEditKey(TextEdit* edit, WPARAM key, bool shift);

// The same on the field while it has the focus; repaints.
bool DirFieldKey(HWND window, WPARAM key, bool shift);

// `dir` after pasting `pasted`: its trimmed text replaces the field when 1 to 200 code units
// long, else the field stays as it was.
std::wstring DirFieldAfterPaste(const std::wstring& dir, const std::wstring& pasted);
