// The feedback box's text and selection, kept for the whole run; the text box edits them, the
// editor draws them and the feedback request sends the text.
#pragma once

#include <windows.h>

#include <string>

// At most 100 UTF-16 code units; line breaks are single "\n".
extern std::wstring FeedbackText;
extern int FeedbackCaret;   // active end of the selection, where the caret is drawn
extern int FeedbackAnchor;  // fixed end of the selection
extern DWORD CaretBlinkStart;
// The validation message under the box; every key and character the text box handles empties it.
extern std::wstring FeedbackError;
