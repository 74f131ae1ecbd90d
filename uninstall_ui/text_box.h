// The uninstaller's multi-line feedback text box: its buffer, keys, clipboard and mouse.
#pragma once

#include <windows.h>

#include <string>

#include "app/caret_place.h"

// At most 100 UTF-16 code units; line breaks are single "\n".
extern std::wstring FeedbackText;
extern int FeedbackCaret;   // active end of the selection, where the caret is drawn
extern int FeedbackAnchor;  // fixed end of the selection
extern DWORD CaretBlinkStart;
// The validation message under the box; every key and character handled here empties it.
extern std::wstring FeedbackError;
// The caret in the last frame that drew the box.
extern CaretPlace FeedbackCaretPlace;

void DeleteFeedbackSelection();

// A key press and a typed character while the box has the focus.
void FeedbackKeyDown(HWND window, WPARAM key);
void FeedbackChar(HWND window, wchar_t c);

// A press in the box (focus, caret, the start of a drag selection with capture) and a move
// while that drag runs. The release is the window procedure's.
void FeedbackBoxPress(HWND window, POINT p);
void FeedbackBoxDrag(HWND window, POINT p);
