// Where the installer's own screens (the welcome page with its options panel and license overlay,
// the progress and finish pages), their input and the install's messages plug into the window
// that both roles share. Alone in its file, so that the window's code can ask for them without
// linking them: the uninstaller's program never plugs them in.
#pragma once

#include <windows.h>

struct InstallerScreens {
  void (*choosePlace)();                // InstallDir of an install run, before the window exists
  void (*shown)(HWND window);           // after an install run's first frame
  void (*draw)();                       // the page of UiState 0 to 2 and its overlays
  void (*press)(HWND window, POINT p);  // a press while UiState is 0 to 2
  // The messages only the installer handles; true when `message` was one of them.
  bool (*message)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

extern const InstallerScreens* Installer;  // null in a program that only uninstalls
