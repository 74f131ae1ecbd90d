// What the floors below the window need of it: its handle, for posting, and the messages the
// payload job posts.
#pragma once

#include <windows.h>

// Null until the window exists.
extern HWND MainWindow;

constexpr UINT WM_PAYLOAD_READY = WM_APP + 1;
constexpr UINT WM_PAYLOAD_FAILED = WM_APP + 2;
