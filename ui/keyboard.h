// The keyboard of the main window: Tab and Shift+Tab move the focus through the drawn elements,
// Space and Enter use the focused one exactly as a click would, Esc does what the close cross
// does, the arrows move the rating, and the paging keys scroll the install notes.
#pragma once

#include <windows.h>

#include "app/hit_rects.h"

// What the keys lead to: the window's own press at a content point, and the close cross.
struct KeyActions {
  void (*press)(HWND window, POINT p);
  void (*closeCross)(HWND window);
};

// Handles `key` (WM_KEYDOWN's virtual key) when it is one of the keys above; false otherwise,
// and for the keys a focused text field takes itself.
bool HandleNavigationKey(HWND window, WPARAM key, const KeyActions& actions);

// The centre of a drawn element, where its click is made.
POINT CentreOf(const HitRect& r);
