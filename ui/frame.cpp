#include "ui/frame.h"

#include <cmath>

#include "app/config.h"
#include "app/factories.h"
#include "app/hit_rects.h"
#include "app/keyboard_focus.h"
#include "app/system_settings.h"
#include "app/ui_state.h"
#include "app/window_messages.h"
#include "render/canvas.h"
#include "render/com_ref.h"
#include "render/drawing.h"
#include "ui/role_screens.h"
#include "uninstall_ui/uninstall_pages.h"

namespace {

void DrawShadow() {
  const int rings = ShadowRingCount(DpiScale);
  for (int n = rings; n >= 1; --n) {
    ShadowRing ring = ShadowRingAt(n, DpiScale, ContentWidth, ContentHeight, CornerRadius);
    if (!ring.drawn) continue;
    SharedBrush->SetColor(D2D1::ColorF(0.025f, 0.03f, 0.04f, ring.alpha));
    Canvas->FillRoundedRectangle(ring.shape, SharedBrush);
  }
}

void PushFrameClip() {
  const D2D1_RECT_F content = {0, 0, ContentWidth, ContentHeight};
  ComRef<ID2D1RoundedRectangleGeometry> outline;
  if (D2DFactory)
    D2DFactory->CreateRoundedRectangleGeometry(
        D2D1::RoundedRect(content, CornerRadius, CornerRadius), outline.out());
  // Without the geometry the layer still clips to the plain rectangle.
  Canvas->PushLayer(D2D1::LayerParameters(content, outline.get()), FrameClipLayer);
}

void PaintBackground() {
  if (HighContrast) {
    SharedBrush->SetColor(SystemDrawColour(COLOR_WINDOW));
    Canvas->FillRectangle(D2D1::RectF(0, 0, ContentWidth, ContentHeight), SharedBrush);
    return;
  }
  const bool uninstaller = UiState == 3;
  const D2D1_GRADIENT_STOP stops[3] = {
      {0.0f, uninstaller ? Rgb(255, 247, 247) : Rgb(250, 248, 255)},
      {0.46f, Rgb(255, 255, 255)},
      {1.0f, uninstaller ? Rgb(255, 245, 245) : Rgb(248, 246, 255)},
  };
  D2D1_POINT_2F start, end;
  BackgroundAxis(ContentWidth, ContentHeight, &start, &end);
  ComRef<ID2D1LinearGradientBrush> brush(CreateLinearGradient(stops, 3, start, end));
  if (brush) Canvas->FillRectangle(D2D1::RectF(0, 0, ContentWidth, ContentHeight), brush.get());
}

void DrawPage() {
  if (UiState == 3) {
    DrawUninstallPage();
  } else if (Installer) {
    Installer->draw();
  }
}

// A 2-DIP ring in the primary colour around the focused element, only for keyboard users.
void DrawFocusRing() {
  FollowFocusScene();
  const HitRect r = FocusRectOf(FocusedItem);
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) return;
  const D2D1_RECT_F ring = D2D1::RectF(r.left - 3.0f, r.top - 3.0f, r.right + 3.0f, r.bottom + 3.0f);
  SharedBrush->SetColor(HighContrast ? SystemDrawColour(COLOR_HIGHLIGHT) : PrimaryColor);
  Canvas->DrawRoundedRectangle(D2D1::RoundedRect(ring, 6, 6), SharedBrush, 2.0f);
}

}  // namespace

void DrawBackdrop() {
  if (HighContrast) return;  // nothing behind the text but the window colour
  const float w = ContentWidth, h = ContentHeight;
  if (UiState != 3) {
    FillRadialGlow(w / 2, 0, 0.5f * std::sqrt((w / 2) * (w / 2) + h * h),
                   WithAlpha(PrimaryColor, 0.08f), 1.0f);
    FillRadialGlow(90, 50, 170, WithAlpha(PrimaryColor, 0.14f), 0.65f);
  } else {
    const float d = std::sqrt((0.88f * w) * (0.88f * w) + (0.82f * h) * (0.82f * h));
    FillRadialGlow(0.12f * w, 0.18f * h, 0.38f * d, WithAlpha(PrimaryColor, 0.09f), 1.0f);
    FillRadialGlow(0.88f * w, 0.82f * h, 0.42f * d, Rgb(255, 179, 194, 0.1f), 1.0f);
  }
  for (int i = 0; i < kBubbleCount && !ReducedMotion; ++i) {
    BubbleLook bubble = BubbleAt(i, FrameTick, WindowCreatedTick, w, h);
    SharedBrush->SetColor(
        WithAlpha(BubbleUsesSecondary(i) ? SecondaryColor : PrimaryColor, bubble.alpha));
    Canvas->FillEllipse(D2D1::Ellipse(bubble.centre, bubble.radius, bubble.radius), SharedBrush);
  }
}

HRESULT DrawFrameContent(DWORD tick) {
  if (!Canvas || !SharedBrush) return E_POINTER;
  FrameTick = tick;
  Canvas->BeginDraw();
  Canvas->Clear(D2D1::ColorF(0, 0, 0, 0));
  Canvas->SetTransform(FrameTransform(DpiScale));
  if (ShadowEnabled) DrawShadow();
  PushFrameClip();
  PaintBackground();
  DrawBackdrop();
  DrawPage();
  if (FocusVisible) DrawFocusRing();
  Canvas->PopLayer();
  Canvas->SetTransform(D2D1::IdentityMatrix());
  return EndFrameDraw(Canvas);
}

void RenderFrame() {
  // The drawing objects must be FrameTarget's own (CreateDrawingObjects(FrameTarget)).
  if (!FrameTarget || !SurfaceDC || Canvas != FrameTarget) return;
  const DWORD tick = GetTickCount();
  SIZE size = {SurfacePixels(ContentWidth, DpiScale), SurfacePixels(ContentHeight, DpiScale)};
  RECT bound = {0, 0, size.cx, size.cy};
  FrameTarget->BindDC(SurfaceDC, &bound);
  // A lost device (driver update, GPU reset, sleep, remote session) fails every frame of its
  // target until the target and its objects are made anew. Drawn again once: a target lost
  // again at once waits for the next frame.
  if (DrawFrameContent(tick) == static_cast<HRESULT>(D2DERR_RECREATE_TARGET) &&
      RecreateFrameTarget()) {
    FrameTarget->BindDC(SurfaceDC, &bound);
    DrawFrameContent(tick);
  }
  // Any other failed frame still presents whatever reached the surface.
  POINT source = {0, 0};
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  UpdateLayeredWindow(MainWindow, nullptr, nullptr, &size, SurfaceDC, &source, 0, &blend,
                      ULW_ALPHA);
}
