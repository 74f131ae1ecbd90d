// The installer's input: presses on its pages and overlays, its field's characters, the install
// timer and the payload job's messages.
#pragma once

#include <windows.h>

// A press at content point p while UiState is 0 to 2.
void PressInstallerScreen(HWND window, POINT p);

// WM_CHAR for the directory field, the install timer, WM_PAYLOAD_READY and WM_PAYLOAD_FAILED;
// true when `message` was one of them and has been handled.
bool InstallerMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
