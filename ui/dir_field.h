// Typing into the installation-directory field of the options panel.
#pragma once

#include <windows.h>

// One typed character while the field has the focus.
void DirFieldChar(HWND window, wchar_t c);
