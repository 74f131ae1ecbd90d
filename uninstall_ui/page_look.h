// Colours and small helpers shared by the uninstaller's pages.
#pragma once

#include <d2d1.h>

#include "app/hit_rects.h"
#include "render/drawing.h"

inline D2D1_COLOR_F InkColour() { return Rgb(49, 46, 58); }
inline D2D1_COLOR_F GreyTextColour() { return Rgb(136, 136, 136); }
// Independent of PrimaryColor.
inline D2D1_COLOR_F NoticeRedColour() { return Rgb(230, 25, 96); }

// Hit rectangles truncate the drawn coordinates.
inline HitRect HitOf(D2D1_RECT_F r) {
  return {static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right),
          static_cast<int>(r.bottom)};
}

// A white tick of two strokes through a, b and c.
void DrawTick(D2D1_POINT_2F a, D2D1_POINT_2F b, D2D1_POINT_2F c, float width);

// UninstallNotice in {0, top, W, top + 18} while it shows in this frame.
void DrawUninstallNoticeAt(float top);
