// The options panel below the welcome page (installation directory and the two options).
#pragma once

#include <windows.h>

// Closes the panel at once (content back to the window height) and shows the change in a frame
// drawn right away; nothing happens when it is closed.
void CloseOptionsPanelNow(HWND window);
