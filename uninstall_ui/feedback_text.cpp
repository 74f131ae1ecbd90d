/*
 * Defines the feedback box's shared editing state, which starts out empty.
 */
#include "uninstall_ui/feedback_text.h"

std::wstring FeedbackText;
int FeedbackCaret = 0;
int FeedbackAnchor = 0;
DWORD CaretBlinkStart = 0;
std::wstring FeedbackError;
