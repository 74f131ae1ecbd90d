/*
 * Paints the removal page from RemovalProgress and the frame tick, keeping no state of its own
 * between frames. DrawUninstallProgressPage clears the close rectangles, then draws the disc, the
 * spinner over it, the texts and the bar. Bar and percentage come from one reading of the
 * progress. The spinner's angle, the fill threshold and the rounding are plain functions of their
 * argument, apart from the drawing.
 */
#include <cmath>
#include <cstdio>

#include "app/config.h"
#include "app/decimal_text.h"
#include "app/factories.h"
#include "app/hit_rects.h"
#include "app/system_settings.h"
#include "render/canvas.h"
#include "render/com_ref.h"
#include "uninstall/removal.h"
#include "uninstall_ui/page_look.h"
#include "uninstall_ui/uninstall_pages.h"

namespace {

constexpr float kPi = 3.14159265f;

// 240 degrees of a circle, clockwise from -60 degrees to 180 degrees.
void DrawSpinner(float cx, float cy) {
  // With reduced motion the arc is still drawn, but stands at its starting angle.
  const float turn = ReducedMotion ? 0.0f : SpinnerAngle(FrameTick);
  ComRef<ID2D1PathGeometry> arc;
  // A failure here or below leaves out the spinner for this frame only; the rest of the page is
  // still painted.
  if (!D2DFactory || FAILED(D2DFactory->CreatePathGeometry(arc.out()))) return;
  ComRef<ID2D1GeometrySink> sink;
  if (FAILED(arc->Open(sink.out()))) return;
  constexpr float r = 28.08f;
  sink->BeginFigure(D2D1::Point2F(cx + r * std::cos(-kPi / 3), cy + r * std::sin(-kPi / 3)),
                    D2D1_FIGURE_BEGIN_HOLLOW);
  // The sweep of 240 degrees is over half a circle, so the large arc must be asked for; the small
  // one would join the same two points by 120 degrees about another centre.
  sink->AddArc(D2D1::ArcSegment(D2D1::Point2F(cx - r, cy), D2D1::SizeF(r, r), 0,
                                D2D1_SWEEP_DIRECTION_CLOCKWISE, D2D1_ARC_SIZE_LARGE));
  sink->EndFigure(D2D1_FIGURE_END_OPEN);
  if (FAILED(sink->Close())) return;

  D2D1_MATRIX_3X2_F frame;
  Canvas->GetTransform(&frame);
  // The turn is combined with the transform already set, not put in its place, and that one is
  // restored afterwards so that the texts and the bar are not rotated.
  Canvas->SetTransform(
      MultiplyTransforms(RotationAbout(turn, D2D1::Point2F(cx, cy)), frame));
  SharedBrush->SetColor(D2D1::ColorF(1, 1, 1, 1));
  Canvas->DrawGeometry(arc.get(), SharedBrush, 2.5f);
  Canvas->SetTransform(frame);
}

void DrawBar(float w, float h, float p) {
  SharedBrush->SetColor(Rgb(240, 240, 240));
  Canvas->FillRoundedRectangle(D2D1::RoundedRect(D2D1::RectF(40, h - 86, w - 40, h - 82), 2, 2),
                               SharedBrush);
  if (!RemovalBarFilled(p)) return;
  if (HighContrast) {
    SharedBrush->SetColor(SystemDrawColour(COLOR_HIGHLIGHT));
    // With w = 400 and p = 0.5 the fill ends at 40 + 320 * 0.5 = 200, the middle of the track; p =
    // 1 reaches its right end.
    Canvas->FillRoundedRectangle(
        D2D1::RoundedRect(D2D1::RectF(40, h - 86, 40 + (w - 80) * p, h - 82), 2, 2), SharedBrush);
    return;
  }
  const D2D1_GRADIENT_STOP stops[2] = {{0.0f, Rgb(255, 93, 115)}, {1.0f, Rgb(255, 179, 194)}};
  // The same gradient for every p: the filled part shows its left portion.
  ComRef<ID2D1LinearGradientBrush> fill(
      CreateLinearGradient(stops, 2, D2D1::Point2F(40, 0), D2D1::Point2F(w - 40, 0)));
  // Without a brush only the grey track shows.
  if (fill)
    Canvas->FillRoundedRectangle(
        D2D1::RoundedRect(D2D1::RectF(40, h - 86, 40 + (w - 80) * p, h - 82), 2, 2), fill.get());
}

}  // namespace

float SpinnerAngle(DWORD tick) {
  // A float holds a tick of several days only to a fraction of a second; the remainder of one
  // turn is small enough to keep every millisecond.
  constexpr DWORD kTurnMs = 2000;
  // A tick of 2500 leaves 500, which gives 500 * 0.18 = 90 degrees.
  return static_cast<float>(tick % kTurnMs) * (360.0f / kTurnMs);
}

bool RemovalBarFilled(float progress) { return progress > 0.01f; }

int RemovalPercent(float progress) { return static_cast<int>(progress * 100 + 0.5f); }

void DrawUninstallProgressPage() {
  const float w = WindowWidth, h = WindowHeight, cx = w / 2, cy = 0.31f * h;
  // Nothing closes the window while files are removed.
  CloseButtonRect = DoneCloseRect = HitRect{};
  FillGradientDisc(cx, cy, 39);
  DrawSpinner(cx, cy);
  DrawTextColored(L"正在卸载", Text17SemiboldCentered, D2D1::RectF(0, cy + 53, w, cy + 81),
                  InkColour());
  DrawTextColored(L"请稍候，正在移除相关文件和组件...", Text13Centered,
                  D2D1::RectF(0, cy + 86, w, cy + 106), GreyTextColour());
  const float p = RemovalProgress;
  DrawBar(w, h, p);
  const std::wstring percent = L"正在卸载 " + DecimalText(RemovalPercent(p)) + L"%";
  DrawTextColored(percent, Text13, D2D1::RectF(0, h - 50, w, h - 30), Rgb(51, 51, 51));
}
