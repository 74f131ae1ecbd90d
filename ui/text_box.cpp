#include "ui/text_box.h"

// The box's editing comes with the uninstaller's feedback page.
void FeedbackKeyDown(HWND, WPARAM) {}
void FeedbackChar(HWND, wchar_t) {}
