/*
 * Paints a push button back to front: soft shadow, diagonal gradient, moving light band, then the
 * centred label. Size, state and hover pick the shadow bitmap, stop colours and band position
 * through helpers, and what remains here is placing and drawing them on Canvas. High contrast
 * swaps the first three layers for a flat face and border in theme colours. The label's text
 * format is shared, so its alignment is changed only while the label is drawn.
 */
#include "render/gradient_button.h"

#include <cmath>

#include "app/config.h"
#include "app/factories.h"
#include "app/system_settings.h"
#include "app/ui_state.h"
#include "render/canvas.h"
#include "render/com_ref.h"
#include "render/drawing.h"

namespace {

void DrawShadowStrip(D2D1_RECT_F rect, float radius, bool hovered) {
  const float width = rect.right - rect.left, height = rect.bottom - rect.top;
  ID2D1Bitmap* strip = ButtonShadowBitmap(width, height, radius);
  if (!strip) return;
  const float left = rect.left - 8;
  // The width is rounded the way the strip's columns are counted, so the bitmap is not stretched:
  // a 120.4 wide button gives 120 + 16 = 136. The place is 16 high and starts 2 above the button's
  // bottom edge.
  const D2D1_RECT_F place = {left, rect.bottom - 2,
                             left + static_cast<int>(width + 0.5f) + 16, rect.bottom + 14};
  Canvas->DrawBitmap(strip, place, hovered ? 0.36f : 0.22f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR,
                     nullptr);
}

void DrawSweep(D2D1_RECT_F rect, float radius, float position) {
  // At -0.8 the band, 0.8 of the width, ends at the left edge, and at 1 it starts at the right
  // edge. The resting value -1.2 therefore draws nothing, and the negated test also turns away
  // NaN.
  if (!(position > -0.8f && position < 1.0f) || !D2DFactory) return;
  const float w = rect.right - rect.left;
  const float x0 = rect.left + w * position, x1 = x0 + 0.8f * w;
  ComRef<ID2D1RoundedRectangleGeometry> outline;
  if (FAILED(D2DFactory->CreateRoundedRectangleGeometry(D2D1::RoundedRect(rect, radius, radius),
                                                        outline.out())))
    return;
  // Clips the band to the rounded outline. From here on every path must reach PopLayer, so a
  // missing brush skips the fill instead of returning.
  Canvas->PushLayer(D2D1::LayerParameters(rect, outline.get()), EffectLayer);
  const D2D1_GRADIENT_STOP stops[3] = {{0.0f, WithAlpha(PrimaryColor, 0)},
                                       {0.5f, D2D1::ColorF(1, 1, 1, 0.4f)},
                                       {1.0f, WithAlpha(PrimaryColor, 0)}};
  ComRef<ID2D1LinearGradientBrush> band(
      CreateLinearGradient(stops, 3, D2D1::Point2F(x0, 0), D2D1::Point2F(x1, 0)));
  if (band) {
    // Slant the band: x moves by (y - cy) * tan(-20 degrees).
    const float cy = (rect.top + rect.bottom) / 2;
    // About -0.364. On a 40 high button the band's top shifts 7.3 to the right and its bottom 7.3
    // to the left, while the middle stays put.
    const float shear = std::tan(-20.0f * 3.14159265f / 180.0f);
    D2D1_MATRIX_3X2_F skew = D2D1::Matrix3x2F(1, 0, shear, 1, -cy * shear, 0);
    band->SetTransform(skew);
    Canvas->FillRectangle(D2D1::RectF(x0, rect.top, x1, rect.bottom), band.get());
  }
  Canvas->PopLayer();
}

}  // namespace

void DrawGradientButton(D2D1_RECT_F rect, const std::wstring& text, bool hovered, bool enabled,
                        float radius, IDWriteTextFormat* format, ButtonShine* shine, bool flat) {
  if (radius < 0) radius = (rect.bottom - rect.top) / 2;
  if (HighContrast) {
    // The theme's button: its face, a border and its text colour, no gradient.
    const D2D1_ROUNDED_RECT shape = D2D1::RoundedRect(rect, radius, radius);
    SharedBrush->SetColor(SystemDrawColour(hovered ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    Canvas->FillRoundedRectangle(shape, SharedBrush);
    SharedBrush->SetColor(SystemDrawColour(COLOR_WINDOWTEXT));
    Canvas->DrawRoundedRectangle(shape, SharedBrush, 1.5f);
  } else if (enabled && !flat) {
    DrawShadowStrip(rect, radius, hovered);
  }

  const ButtonColours colours =
      ButtonStopColours(enabled, UiState == 3, hovered, flat, PrimaryColor, SecondaryColor);
  const D2D1_GRADIENT_STOP stops[3] = {
      {0.0f, colours.stops[0]}, {0.45f, colours.stops[1]}, {1.0f, colours.stops[2]}};
  ComRef<ID2D1LinearGradientBrush> fill(CreateLinearGradient(
      stops, 3, D2D1::Point2F(rect.left, rect.top), D2D1::Point2F(rect.right, rect.bottom)));
  if (fill && !HighContrast) Canvas->FillRoundedRectangle(D2D1::RoundedRect(rect, radius, radius), fill.get());

  // AdvanceShine changes the record, so it runs once per drawn frame and not at all while the
  // button is disabled, flat or in high contrast.
  if (enabled && !flat && shine && !HighContrast) DrawSweep(rect, radius, AdvanceShine(shine, hovered, FrameTick));

  IDWriteTextFormat* label = format ? format : Text15BoldCentered;
  if (!label) return;
  // Saved and put back below, because other drawing uses the same format object and would inherit
  // the centring.
  const DWRITE_TEXT_ALIGNMENT textAlignment = label->GetTextAlignment();
  const DWRITE_PARAGRAPH_ALIGNMENT paragraphAlignment = label->GetParagraphAlignment();
  label->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_CENTER);
  label->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_CENTER);
  DrawTextColored(text, label, rect, enabled ? D2D1::ColorF(1, 1, 1, 1) : Rgb(142, 148, 162));
  label->SetTextAlignment(textAlignment);
  label->SetParagraphAlignment(paragraphAlignment);
}
