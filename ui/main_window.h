// The one main window of the run and its off-screen drawing surface.
#pragma once

#include <windows.h>

#include <string>

extern HWND MainWindow;
extern float DpiScale;

// The drawing surface: memory DC, its DIB section and the bitmap the DIB displaced.
// Released by the entry point after the message loop.
extern HDC SurfaceDC;
extern HBITMAP SurfaceBitmap;
extern HBITMAP SurfaceOldBitmap;

// Creates and shows the main window of class "ZvSetupWnd" for the current mode; false when it
// cannot be created.
bool CreateMainWindow(HINSTANCE instance);

// root + "\" + name, after dropping one trailing backslash from root; a root shorter than two
// characters becomes "D:\沃澜网络".
std::wstring DefaultInstallDir(std::wstring root, const std::wstring& name);
