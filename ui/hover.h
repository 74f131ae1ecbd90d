// What lies under the pointer: the clickable elements of the shown screen, the hover flags and
// the pointer shape. Points are content DIPs; the rectangles are those of the last frame.
#pragma once

#include <windows.h>

#include "app/hit_rects.h"

// Index of the first license link under p (scrolled page), or -1.
int LicenseLinkAt(POINT p);

// Whether a press at p belongs to the window procedure rather than dragging the window.
bool IsInteractiveAt(POINT p);

struct HoverState {
  HoverFlags flags;
  int licenseLink = -1;
};
bool operator==(const HoverState& a, const HoverState& b);

// The hover flags and the hovered license link for a pointer at p on the shown screen.
HoverState HoverAt(POINT p);

// Stores HoverAt(p) and repaints when anything changed.
void UpdateHover(HWND window, POINT p);

enum class PointerShape { Arrow, Hand, IBeam };
PointerShape PointerShapeAt(POINT p);

// The WM_NCHITTEST answer for a content point: clickable elements are the client's, the rest of
// the card drags the window, the shadow margin is nowhere.
LRESULT HitTestCodeAt(POINT p);
