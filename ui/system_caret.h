// A hidden system caret at the drawn caret of the field that takes typed characters: the window
// draws its own caret, but magnifiers and screen readers follow the system's.
#pragma once

#include <windows.h>

// After a frame: creates, moves or destroys the caret of `window` to match FocusedCaretPlace.
void FollowDrawnCaret(HWND window);
