// The install notes shown over the welcome page.
#pragma once

#include <d2d1.h>

#include "app/hit_rects.h"

void DrawLicensePage();

// The area the notes scroll in, for a content size W x H.
D2D1_RECT_F LicenseViewport(float width, float height);

// Scroll range and scrollbar of notes whose layout ends at yEnd, with the scroll position clamped.
struct LicenseScrollbar {
  float contentHeight = 0;   // T
  float viewportHeight = 0;  // V
  float scrollMax = 0;
  float scroll = 0;
  float thumbTop = 0, thumbHeight = 0;
  HitRect track, thumb;  // all zeros when nothing scrolls
};
LicenseScrollbar LicenseScrollbarFor(float width, float height, float yEnd, float scroll);

// The read button for a label width tw.
HitRect LicenseReadButtonFor(float width, float height, float labelWidth);
