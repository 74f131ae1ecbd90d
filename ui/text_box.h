// The uninstaller's multi-line feedback text box.
#pragma once

#include <windows.h>

// A key press and a typed character while the box has the focus.
void FeedbackKeyDown(HWND window, WPARAM key);
void FeedbackChar(HWND window, wchar_t c);
