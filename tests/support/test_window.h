// Helpers for test programs that drive the real main window in their own process.
#pragma once

#include <windows.h>

// COM, the graphics factories and the "ZvSetupWnd" class with the real window procedure, once
// per process (what the entry point does before it creates the window).
void PrepareMainWindowClass();

// The mouse-message lParam of the window pixel that shows content point p.
LPARAM PixelOf(POINT p);
