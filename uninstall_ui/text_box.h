// The uninstaller's multi-line feedback text box: keys, clipboard and mouse editing the text of
// uninstall_ui/feedback_text.h.
#pragma once

#include <windows.h>

void DeleteFeedbackSelection();

// A key press and a typed character while the box has the focus.
void FeedbackKeyDown(HWND window, WPARAM key);
void FeedbackChar(HWND window, wchar_t c);

// A press in the box (focus, caret, the start of a drag selection with capture) and a move
// while that drag runs. The release is the window procedure's.
void FeedbackBoxPress(HWND window, POINT p);
void FeedbackBoxDrag(HWND window, POINT p);
