/*
 * Draws the page that closes an installation: an animated check badge, a title, up to two notes
 * and a button. FinishBadgeAt turns the seconds since FinishTick into sizes and opacities, and
 * DrawBadge paints them without knowing the time. DrawFinishPage places everything relative to the
 * badge's centre and renews UseNowButtonRect on each draw, so the clickable area follows the
 * layout.
 */
#include "ui/finish_page.h"

#include <algorithm>
#include <cmath>

#include "app/config.h"
#include "app/hit_rects.h"
#include "app/system_settings.h"
#include "app/ui_state.h"
#include "install/vst3_plugin.h"
#include "render/canvas.h"
#include "render/com_ref.h"
#include "render/drawing.h"
#include "render/welcome_page.h"
#include "ui/install_progress.h"

ButtonShine UseNowShine;

namespace {

const D2D1_COLOR_F kTitle = {0.192f, 0.180f, 0.227f, 1};
const D2D1_COLOR_F kMuted = {0.42f, 0.40f, 0.47f, 1};
constexpr float kPi = 3.14159265f;

void DrawBadge(const FinishBadge& badge, float cx, float cy) {
  SharedBrush->SetColor(Rgb(34, 197, 94, badge.haloAlpha));
  const float halo = 1.3f * badge.radius;
  Canvas->FillEllipse(D2D1::Ellipse(D2D1::Point2F(cx, cy), halo, halo), SharedBrush);

  const D2D1_GRADIENT_STOP stops[2] = {{0.0f, Rgb(34, 197, 94)}, {1.0f, Rgb(22, 163, 74)}};
  // The gradient spans the final radius of 34, not the current one, so the colours stay in place
  // while the disc grows. If no brush can be made, only the disc is left out.
  ComRef<ID2D1LinearGradientBrush> fill(CreateLinearGradient(
      stops, 2, D2D1::Point2F(cx - 34, cy - 34), D2D1::Point2F(cx + 34, cy + 34)));
  if (fill)
    Canvas->FillEllipse(D2D1::Ellipse(D2D1::Point2F(cx, cy), badge.radius, badge.radius),
                        fill.get());

  // Corners of the check mark as offsets from the centre: a short leg from p1 down to p2, then a
  // long one up to p3.
  const D2D1_POINT_2F p1 = {cx - 10.431818f, cy + 0.77272725f};
  const D2D1_POINT_2F p2 = {cx - 2.7045455f, cy + 8.5f};
  const D2D1_POINT_2F p3 = {cx + 11.977272f, cy - 6.5681815f};
  SharedBrush->SetColor(D2D1::ColorF(1, 1, 1, badge.fade));
  if (badge.stroke1 <= 0) return;
  Canvas->DrawLine(p1,
                   D2D1::Point2F(p1.x + badge.stroke1 * (p2.x - p1.x),
                                 p1.y + badge.stroke1 * (p2.y - p1.y)),
                   SharedBrush, 3.2454543f);
  if (badge.stroke2 <= 0) return;
  Canvas->DrawLine(p2,
                   D2D1::Point2F(p2.x + badge.stroke2 * (p3.x - p2.x),
                                 p2.y + badge.stroke2 * (p3.y - p2.y)),
                   SharedBrush, 3.2454543f);
}

}  // namespace

FinishBadge FinishBadgeAt(float e) {
  FinishBadge badge;
  // u runs from -1 to 0 in 0.45 s. The radius starts at 34 * (1 - 2.70158 + 1.70158) = 0, peaks
  // near 37.4 at about 0.26 s and ends at 34.
  const float u = std::min(e / 0.45f, 1.0f) - 1;
  // A "back" ease: grows past 34 briefly before settling.
  badge.radius = 34 * (1 + 2.70158f * u * u * u + 1.70158f * u * u);
  badge.fade = std::min(4 * e, 1.0f);
  // Once faded in, the halo swings between 0.08 and 0.18 every 2.2 s.
  badge.haloAlpha = (0.13f + 0.05f * std::sin(e / 2.2f * 2 * kPi)) * badge.fade;
  badge.stroke1 = std::clamp((e - 0.25f) / 0.16f, 0.0f, 1.0f);
  // Starts at 0.25 + 0.16 = 0.41 s, just as the first leg is complete, so the mark looks drawn in
  // one movement.
  badge.stroke2 = std::clamp((e - 0.41f) / 0.16f, 0.0f, 1.0f);
  return badge;
}

void DrawFinishPage() {
  const float w = ContentWidth, h = WindowHeight;
  // With reduced motion the badge stands at once as it ends.
  const float e = ReducedMotion ? 10.0f : static_cast<float>(FrameTick - FinishTick) / 1000;
  // From the badge's top (cy - 34) to the button's bottom (cy + 166) is 200, so this centres the
  // whole block vertically.
  const float cx = w * 0.5f, cy = (h - 200) * 0.5f + 34;

  DrawBadge(FinishBadgeAt(e), cx, cy);
  DrawTextColored(L"安 装 完 成", Text20SemiboldCentered, D2D1::RectF(0, cy + 50, w, cy + 82),
                  kTitle);
  // Each note is 17 high and the second moves up when the first is absent; with both, the text
  // ends at cy + 120, just above the button.
  float line = cy + 86;
  if (DeployedPluginPlace == PluginPlace::kPerUser) {
    DrawTextColored(L"VST3 插件已安装到当前用户目录", Text12Centered,
                    D2D1::RectF(0, line, w, line + 17), kMuted);
    line += 17;
  }
  if (EarlierCopyKept)
    DrawTextColored(L"旧版本正在运行，原目录中的文件已保留", Text12Centered,
                    D2D1::RectF(0, line, w, line + 17), kMuted);

  UseNowButtonRect = {static_cast<int>(cx - 120), static_cast<int>(cy + 122),
                      static_cast<int>(cx + 120), static_cast<int>(cy + 166)};
  // The button is drawn from the rounded integers, so its picture and its hit area coincide.
  const HitRect& b = UseNowButtonRect;
  DrawGradientButton(D2D1::RectF(static_cast<float>(b.left), static_cast<float>(b.top),
                                 static_cast<float>(b.right), static_cast<float>(b.bottom)),
                     L"立即使用", Hover.useNow, true, -1, nullptr, &UseNowShine, false);
  DrawVersionLabel();
  DrawCloseButton();
}
