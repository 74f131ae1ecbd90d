/*
 * Supplies the small building blocks the pages draw with: colours, gradient brushes, fitted
 * images, check marks, text and transforms. Drawing goes to Canvas, mostly through the one
 * SharedBrush, whose colour stays as the last user left it, so code sets the colour right before
 * it draws. Sizes are measured with DirectWrite layouts, and a missing format or factory gives a
 * zero or null result instead of an error. Gradient brushes and layouts that are returned as raw
 * pointers belong to the caller.
 */
#include <algorithm>
#include <cmath>

#include "app/config.h"
#include "app/factories.h"
#include "app/hit_rects.h"
#include "app/system_settings.h"
#include "app/ui_state.h"
#include "render/canvas.h"
#include "render/com_ref.h"
#include "render/drawing.h"

// Maps 0..255 to 0..1, so 51 becomes 0.2; values outside the range are not clamped.
D2D1_COLOR_F Rgb(int r, int g, int b, float a) {
  return D2D1::ColorF(r / 255.0f, g / 255.0f, b / 255.0f, a);
}

D2D1_COLOR_F SystemDrawColour(int index) {
  const SystemRgb c = SystemColour(index);
  return D2D1::ColorF(c.r, c.g, c.b, 1);
}

// Replaces the alpha instead of multiplying it: a colour at 0.5 given 0.4 ends at 0.4, not 0.2.
D2D1_COLOR_F WithAlpha(D2D1_COLOR_F colour, float alpha) {
  colour.a = alpha;
  return colour;
}

// The caller must release the brush, and has to cope with null. The stop collection can go at the
// end of this function because the brush holds its own reference. Beyond the start and end points
// the outer stop colours continue.
ID2D1LinearGradientBrush* CreateLinearGradient(const D2D1_GRADIENT_STOP* stops, UINT count,
                                               D2D1_POINT_2F start, D2D1_POINT_2F end) {
  ComRef<ID2D1GradientStopCollection> collection;
  if (FAILED(Canvas->CreateGradientStopCollection(stops, count, D2D1_GAMMA_2_2,
                                                  D2D1_EXTEND_MODE_CLAMP, collection.out())))
    return nullptr;
  ID2D1LinearGradientBrush* brush = nullptr;
  if (FAILED(Canvas->CreateLinearGradientBrush(D2D1::LinearGradientBrushProperties(start, end),
                                               collection.get(), &brush)))
    return nullptr;
  return brush;
}

// `fade` is the fraction of the radius at which the glow has vanished: with radius 200 and fade
// 0.6 it is fully transparent from 120 outwards. It should lie between 0 and 1 to keep the stops
// in order. The whole content area can be filled because everything past the last stop stays
// transparent.
void FillRadialGlow(float cx, float cy, float radius, D2D1_COLOR_F colour, float fade) {
  const D2D1_GRADIENT_STOP stops[3] = {
      {0.0f, colour}, {fade, WithAlpha(colour, 0)}, {1.0f, WithAlpha(colour, 0)}};
  ComRef<ID2D1GradientStopCollection> collection;
  if (FAILED(Canvas->CreateGradientStopCollection(stops, 3, D2D1_GAMMA_2_2,
                                                  D2D1_EXTEND_MODE_CLAMP, collection.out())))
    return;
  ComRef<ID2D1RadialGradientBrush> brush;
  if (FAILED(Canvas->CreateRadialGradientBrush(
          D2D1::RadialGradientBrushProperties(D2D1::Point2F(cx, cy), D2D1::Point2F(0, 0), radius,
                                              radius),
          collection.get(), brush.out())))
    return;
  Canvas->FillRectangle(D2D1::RectF(0, 0, ContentWidth, ContentHeight), brush.get());
}

void FillGradientDisc(float cx, float cy, float r) {
  const D2D1_GRADIENT_STOP stops[3] = {
      {0.0f, Rgb(255, 93, 115)}, {0.5f, Rgb(230, 25, 96)}, {1.0f, Rgb(255, 179, 194)}};
  const D2D1_ELLIPSE disc = D2D1::Ellipse(D2D1::Point2F(cx, cy), r, r);
  // The gradient line joins the corners of the square around the disc, which lie outside it. Along
  // that diagonal the disc itself shows only about 0.15 to 0.85 of the range, so neither end
  // colour appears pure.
  ComRef<ID2D1LinearGradientBrush> brush(CreateLinearGradient(
      stops, 3, D2D1::Point2F(cx - r, cy - r), D2D1::Point2F(cx + r, cy + r)));
  if (brush) {
    Canvas->FillEllipse(disc, brush.get());
  } else {
    SharedBrush->SetColor(Rgb(255, 93, 115));
    Canvas->FillEllipse(disc, SharedBrush);
  }
}

// Draws in whatever colour SharedBrush has, so the caller sets it first. The points are relative
// to the icon's origin (ox, oy).
void DrawIconLine(const float& ox, const float& oy, float x1, float y1, float x2, float y2) {
  Canvas->DrawLine(D2D1::Point2F(ox + x1, oy + y1), D2D1::Point2F(ox + x2, oy + y2), SharedBrush,
                   2.5f);
}

// Uses the smaller of the two scales and centres what is left over: a 200 x 100 image in a 100 x
// 100 box gets scale 0.5, is 100 x 50 and starts 25 below the top. Small images are enlarged. w
// and h must not be zero, which DrawImageFit checks first.
D2D1_RECT_F ImageFitRect(float w, float h, D2D1_RECT_F rect) {
  const float rw = rect.right - rect.left, rh = rect.bottom - rect.top;
  const float s = std::min(rh / h, rw / w);
  const float left = rect.left + (rw - s * w) / 2, top = rect.top + (rh - s * h) / 2;
  return D2D1::RectF(left, top, left + s * w, top + s * h);
}

void DrawImageFit(ID2D1Bitmap* bitmap, D2D1_RECT_F rect) {
  if (!bitmap) return;
  const D2D1_SIZE_F size = bitmap->GetSize();
  if (!(size.width > 0) || !(size.height > 0)) return;
  Canvas->DrawBitmap(bitmap, ImageFitRect(size.width, size.height, rect), 1.0f,
                     D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
}

// Opacity close to 0 draws nothing and close to 1 draws directly, so the cost of a layer is paid
// only during a real fade.
void DrawImageFitFaded(ID2D1Bitmap* bitmap, D2D1_RECT_F rect, float opacity) {
  if (!bitmap || opacity <= 0.001f) return;
  if (opacity >= 0.999f) {
    DrawImageFit(bitmap, rect);
    return;
  }
  // EffectLayer is shared with the button sweep, and a Direct2D layer can be in use only once at a
  // time, so this must not be called inside another push of it.
  Canvas->PushLayer(D2D1::LayerParameters(D2D1::RectF(0, 0, ContentWidth, ContentHeight), nullptr,
                                          D2D1_ANTIALIAS_MODE_PER_PRIMITIVE,
                                          D2D1::IdentityMatrix(), opacity),
                    EffectLayer);
  DrawImageFit(bitmap, rect);
  Canvas->PopLayer();
}

namespace {

// Two strokes that meet at b. SharedBrush is left white, so a caller that draws on must set its
// colour again.
void DrawTick(D2D1_POINT_2F a, D2D1_POINT_2F b, D2D1_POINT_2F c) {
  SharedBrush->SetColor(D2D1::ColorF(1, 1, 1, 1));
  Canvas->DrawLine(a, b, SharedBrush, 1.8f);
  Canvas->DrawLine(b, c, SharedBrush, 1.8f);
}

}  // namespace

// The 2 wide ring is centred on the circle's edge and reaches 1 beyond the radius. When checked,
// its inner half lies over the fill, and two coats of 0.45 cover about 0.70 there, which makes a
// darker rim. The tick has fixed offsets and does not grow with the radius.
void DrawRadioMark(float cx, float cy, bool checked, float radius) {
  const D2D1_ELLIPSE circle = D2D1::Ellipse(D2D1::Point2F(cx, cy), radius, radius);
  SharedBrush->SetColor(checked ? WithAlpha(PrimaryColor, 0.45f) : D2D1::ColorF(1, 1, 1, 1));
  Canvas->FillEllipse(circle, SharedBrush);
  SharedBrush->SetColor(WithAlpha(PrimaryColor, checked ? 0.45f : 1.0f));
  Canvas->DrawEllipse(circle, SharedBrush, 2);
  if (checked)
    DrawTick(D2D1::Point2F(cx - 3.5f, cy + 0.5f), D2D1::Point2F(cx - 1, cy + 3),
             D2D1::Point2F(cx + 4, cy - 3));
}

// (x, y) is the top left corner of a 15 x 15 box. The high-contrast branch uses opaque theme
// colours and returns before the tinted style is drawn.
void DrawCheckBox(float x, float y, bool checked) {
  const D2D1_ROUNDED_RECT box = D2D1::RoundedRect(D2D1::RectF(x, y, x + 15, y + 15), 4, 4);
  if (HighContrast) {
    SharedBrush->SetColor(SystemDrawColour(checked ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    Canvas->FillRoundedRectangle(box, SharedBrush);
    SharedBrush->SetColor(SystemDrawColour(COLOR_WINDOWTEXT));
    Canvas->DrawRoundedRectangle(box, SharedBrush, 1.5f);
    if (checked)
      DrawTick(D2D1::Point2F(x + 3.5f, y + 7.5f), D2D1::Point2F(x + 6, y + 10),
               D2D1::Point2F(x + 11, y + 4.5f));
    return;
  }
  SharedBrush->SetColor(checked ? WithAlpha(PrimaryColor, 0.45f) : D2D1::ColorF(1, 1, 1, 1));
  Canvas->FillRoundedRectangle(box, SharedBrush);
  SharedBrush->SetColor(WithAlpha(PrimaryColor, checked ? 0.45f : 0.35f));
  Canvas->DrawRoundedRectangle(box, SharedBrush, 2);
  if (checked)
    DrawTick(D2D1::Point2F(x + 3.5f, y + 7.5f), D2D1::Point2F(x + 6, y + 10),
             D2D1::Point2F(x + 11, y + 4.5f));
}

void DrawCloseButton() {
  const float cx = ContentWidth - 29;
  // Recomputed on each draw so it follows the content width: for 600 the centre is 571 and the
  // area spans 556 to 586. It is 30 wide around a cross of only 10, which makes it easier to hit.
  CloseButtonRect = {static_cast<int>(cx - 15), 14, static_cast<int>(cx + 15), 44};
  SharedBrush->SetColor(HighContrast ? SystemDrawColour(COLOR_WINDOWTEXT)
                        : Hover.close ? Rgb(229, 62, 62)
                                      : D2D1::ColorF(0.55f, 0.55f, 0.6f, 1));
  Canvas->DrawLine(D2D1::Point2F(cx - 5, 24), D2D1::Point2F(cx + 5, 34), SharedBrush, 1.4f);
  Canvas->DrawLine(D2D1::Point2F(cx - 5, 34), D2D1::Point2F(cx + 5, 24), SharedBrush, 1.4f);
}

// Alignment and wrapping come from the format. Text that overflows the rectangle is not cut off,
// since no clip option is passed.
void DrawTextColored(const std::wstring& text, IDWriteTextFormat* format, D2D1_RECT_F rect,
                     D2D1_COLOR_F colour) {
  if (!format) return;
  // A high-contrast theme asks for its own text colour everywhere.
  SharedBrush->SetColor(HighContrast ? SystemDrawColour(COLOR_WINDOWTEXT) : colour);
  Canvas->DrawText(text.c_str(), static_cast<UINT32>(text.size()), format, rect, SharedBrush,
                   D2D1_DRAW_TEXT_OPTIONS_NONE, DWRITE_MEASURING_MODE_NATURAL);
}

// Trailing spaces count, so runs placed one after another keep the gap between words. The layout
// box is ContentWidth + 200 wide; longer text may wrap there, and the result is then the width of
// the widest line, not of the whole text.
float MeasureTextWidth(IDWriteTextFormat* format, const std::wstring& text) {
  if (text.empty() || !format || !DWriteFactory) return 0;
  ComRef<IDWriteTextLayout> layout;
  if (FAILED(DWriteFactory->CreateTextLayout(text.c_str(), static_cast<UINT32>(text.size()),
                                             format, ContentWidth + 200, 80, layout.out())))
    return 0;
  DWRITE_TEXT_METRICS metrics;
  if (FAILED(layout->GetMetrics(&metrics))) return 0;
  return metrics.widthIncludingTrailingWhitespace;
}

IDWriteTextLayout* CreateSingleLineLayout(IDWriteTextFormat* format, const std::wstring& text) {
  if (text.empty() || !format || !DWriteFactory) return nullptr;
  IDWriteTextLayout* layout = nullptr;
  if (FAILED(DWriteFactory->CreateTextLayout(text.c_str(), static_cast<UINT32>(text.size()),
                                             format, ContentWidth + 200, 80, &layout)))
    return nullptr;
  // Without this a text wider than the box could break into several lines. On failure the layout
  // is released here, because the caller only sees null.
  if (FAILED(layout->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP))) {
    layout->Release();
    return nullptr;
  }
  return layout;
}

float TextLayoutWidth(IDWriteTextLayout* layout) {
  DWRITE_TEXT_METRICS metrics;
  if (!layout || FAILED(layout->GetMetrics(&metrics))) return 0;
  return metrics.widthIncludingTrailingWhitespace;
}

// Applies a first and then b, so the order matters: scaling by 2 and then moving by 10 takes x = 3
// to 16, while moving first gives 26.
D2D1_MATRIX_3X2_F MultiplyTransforms(const D2D1_MATRIX_3X2_F& a, const D2D1_MATRIX_3X2_F& b) {
  D2D1_MATRIX_3X2_F m;
  m._11 = a._11 * b._11 + a._12 * b._21;
  m._12 = a._11 * b._12 + a._12 * b._22;
  m._21 = a._21 * b._11 + a._22 * b._21;
  m._22 = a._21 * b._12 + a._22 * b._22;
  m._31 = a._31 * b._11 + a._32 * b._21 + b._31;
  m._32 = a._31 * b._12 + a._32 * b._22 + b._32;
  return m;
}

// The translation part keeps the centre where it is. Positive angles turn clockwise on screen,
// where y points down: 90 degrees about (10, 10) takes (20, 10) to (10, 20).
D2D1_MATRIX_3X2_F RotationAbout(float degrees, D2D1_POINT_2F centre) {
  const float radians = degrees * 3.14159265f / 180.0f;
  const float c = std::cos(radians), s = std::sin(radians);
  return D2D1::Matrix3x2F(c, s, -s, c, centre.x - centre.x * c + centre.y * s,
                          centre.y - centre.x * s - centre.y * c);
}
