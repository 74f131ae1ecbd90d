// The uninstaller's feedback page: eight reasons, a star rating and, for "其他原因", the editor
// of a free text; what its elements do.
#pragma once

#include <windows.h>

extern bool ReasonSelected[8];
extern int StarRating;  // 0 none, 1..5
extern const wchar_t* const ReasonTexts[8];

void DrawFeedbackPage();
void DrawFeedbackEditor();

// Reason i pressed: flips it; selecting "其他原因" opens the editor, deselecting it (or any
// change while it is not selected) discards the free text.
void ToggleReason(int i);
// Star j (1..5) pressed: lights j stars, or none when j were lit.
void PressStar(int j);
// "提交并继续": notices for missing choices, the editor for a bad text, else the feedback is
// sent in the background and the retention page shows.
void SubmitFeedback(HWND window);
// The editor's "确定": closes it when the text passes the check, else shows the message.
void ConfirmFeedbackEditor();
// The editor's "取消" and cross: closes it keeping the text.
void CloseFeedbackEditor();

// A press on the feedback page or its open editor (the window's close cross is not tested here).
void PressFeedbackPage(HWND window, POINT p);
