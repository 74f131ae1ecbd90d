// The gradient push button of every prominent action, with its sweeping light band and its
// cached soft shadow strip.
#pragma once

#include <d2d1.h>
#include <dwrite.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// Animation record of one button's light band, owned by the page drawing the button.
struct ButtonShine {
  float current = -1.2f;  // band position as a fraction of the button width
  float from = -1.2f;
  float to = -1.2f;
  DWORD start = 0;
  bool started = false;
};

// radius < 0 means half the button height; format null means Text15BoldCentered; shine null
// means no sweep; flat is the plain style (no shadow or sweep, hovering dims it).
void DrawGradientButton(D2D1_RECT_F rect, const std::wstring& text, bool hovered, bool enabled,
                        float radius, IDWriteTextFormat* format, ButtonShine* shine, bool flat);

// The shadow strip bitmap for a button of that size and radius (a one-entry cache), or null.
ID2D1Bitmap* ButtonShadowBitmap(float width, float height, float radius);
// Drops the cached strip (its bitmap belongs to the target it was made on).
void ReleaseButtonShadowCache();

// The strip's alpha values: 16 rows of trunc(width + 0.5) + 16 columns, row-major.
std::vector<uint8_t> ButtonShadowStrip(float width, float height, float radius);

// cubic-bezier(0.25, 0.1, 0.25, 1.0) at t in [0, 1].
float EaseCurve(float t);

// The band position at `tick` after updating the record for the hover state.
float AdvanceShine(ButtonShine* shine, bool hovered, DWORD tick);

// The three stop colours (positions 0, 0.45, 1) of a button in a given state.
struct ButtonColours {
  D2D1_COLOR_F stops[3];
};
ButtonColours ButtonStopColours(bool enabled, bool uninstaller, bool hovered, bool flat,
                                D2D1_COLOR_F primary, D2D1_COLOR_F secondary);
