// The one main window of the run: its creation and the values it starts from.
#pragma once

#include <windows.h>

#include <string>

// Measures the display scale, creates the surface and the drawing objects, picks the default
// InstallDir, then creates, shows and draws the layered window of class "ZvSetupWnd" for the
// current mode. False when the render target or the window cannot be created.
bool CreateMainWindow(HINSTANCE instance);

// Makes the surface, the render target and its drawing objects again for the current DpiScale
// (the window moved to a monitor of another scale). False when the surface or the target could
// not be made; the frame then draws nothing.
bool RebuildSurfaceForScale();

// root + "\" + name, after dropping one trailing backslash from root; a root shorter than two
// characters becomes "D:\沃澜网络".
std::wstring DefaultInstallDir(std::wstring root, const std::wstring& name);
