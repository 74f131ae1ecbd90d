/*
 * Paints the retention page: a ticked disc with thanks, a gradient button for staying and a pale
 * one for going on with the uninstall. DrawRetentionPage takes each button's hit rectangle from
 * the rectangle it is drawn in, and clears those that belong to other pages.
 */
#include "app/config.h"
#include "app/hit_rects.h"
#include "render/canvas.h"
#include "render/gradient_button.h"
#include "uninstall_ui/page_look.h"
#include "uninstall_ui/uninstall_pages.h"

namespace {

// The light button of "继续卸载" with its soft drop shadow.
void DrawContinueButton(D2D1_RECT_F r, bool hovered) {
  // Half the button's height of 44, so its ends are semicircles.
  constexpr float radius = 22;
  const float drop = hovered ? 6.0f : 4.0f;
  const struct {
    float grow, alpha;
  } rings[] = {{10, 0.012f}, {6, 0.018f}, {3, 0.024f}, {1, 0.03f}};
  // The faint shapes overlap and their alphas add up near the button, so the shadow fades
  // downwards. For a bottom edge of 308 without hover they end at 322, 318, 315 and 313. The
  // button is painted afterwards and covers their upper part.
  for (const auto& ring : rings) {
    SharedBrush->SetColor(Rgb(136, 136, 136, ring.alpha));
    Canvas->FillRoundedRectangle(
        D2D1::RoundedRect(D2D1::RectF(r.left, r.top + drop, r.right, r.bottom + drop + ring.grow),
                          radius + ring.grow, radius + ring.grow),
        SharedBrush);
  }
  const D2D1_ROUNDED_RECT shape = D2D1::RoundedRect(r, radius, radius);
  SharedBrush->SetColor(hovered ? Rgb(238, 238, 238) : Rgb(245, 245, 245));
  Canvas->FillRoundedRectangle(shape, SharedBrush);
  SharedBrush->SetColor(Rgb(224, 224, 224));
  Canvas->DrawRoundedRectangle(shape, SharedBrush, 1.5f);
  DrawTextColored(L"继续卸载", Text15BoldCentered, r, InkColour());
}

}  // namespace

void DrawRetentionPage() {
  const float w = WindowWidth, cx = w / 2;
  // SubmitButtonRect would otherwise keep the place the feedback page gave it.
  SubmitButtonRect = DoneCloseRect = HitRect{};
  FillGradientDisc(cx, 88, 28);
  DrawTick({cx - 10, 89}, {cx - 3, 96}, {cx + 11, 82}, 3.0f);
  DrawTextColored(L"感谢您的反馈", Text17SemiboldCentered, D2D1::RectF(0, 132, w, 160),
                  InkColour());
  DrawTextColored(L"卸载前，或许还有这些选择", Text13Centered, D2D1::RectF(0, 164, w, 186),
                  GreyTextColour());
  const D2D1_RECT_F keep = D2D1::RectF(cx - 100, 208, cx + 100, 252);
  KeepUsingRect = HitOf(keep);
  DrawGradientButton(keep, L"继续使用", Hover.keepUsing, true, -1, Text15BoldCentered, nullptr,
                     false);
  const D2D1_RECT_F go = D2D1::RectF(cx - 100, 264, cx + 100, 308);
  ContinueUninstallRect = HitOf(go);
  DrawContinueButton(go, Hover.continueUninstall);
  DrawUninstallNoticeAt(316);
  DrawCloseButton();
}
