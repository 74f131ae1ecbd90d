/*
 * Paints one frame of the running installation from shared state: the slides with their texts, the
 * bar, the status line, then the version label and the close button. Nothing here advances the
 * slide index, the progress or the clock; each call draws whatever values it finds. The two
 * exported helpers are pure functions of their arguments, so the bar's width and the status text
 * can be computed without a canvas.
 */
#include "ui/progress_page.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "app/config.h"
#include "app/decimal_text.h"
#include "app/install_state.h"
#include "app/setup_mode.h"
#include "app/system_settings.h"
#include "app/ui_state.h"
#include "render/canvas.h"
#include "render/com_ref.h"
#include "render/drawing.h"
#include "render/welcome_page.h"
#include "ui/install_progress.h"

namespace {

const D2D1_COLOR_F kTitle = {0.192f, 0.180f, 0.227f, 1};
const D2D1_COLOR_F kSecondaryText = {0.482f, 0.518f, 0.580f, 1};

void DrawCarousel(float w) {
  const D2D1_RECT_F image = {w / 2 - 80, 34, w / 2 + 80, 194};
  // With reduced motion the first slide stays, without a cross-fade.
  const int cur = ReducedMotion ? 0 : SlideIndex % 2, other = (cur + 1) % 2;
  // The fade lasts 900 ms after a slide change, then t stays at 1 and only the current slide is
  // drawn.
  const float t =
      ReducedMotion ? 1.0f : std::min(static_cast<float>(FrameTick - SlideChangedTick) / 900, 1.0f);
  // Cosine easing, slow at both ends: 225 ms gives t = 0.25 and m of about 0.15, 450 ms gives m =
  // 0.5.
  const float m = 0.5f - 0.5f * std::cos(t * 3.14159265f);
  // With two slides, the other one is also the one being left. It is drawn first so that the
  // incoming slide lies over it.
  if (t < 1 && SlideImages[other] != SlideImages[cur])
    DrawImageFitFaded(SlideImages[other], image, 1 - m);
  DrawImageFitFaded(SlideImages[cur], image, m);

  const bool first = cur == 0;
  const std::wstring title = first ? ConfigGet(L"文案", L"slide1_title", L"全自动识别")
                                   : ConfigGet(L"文案", L"slide2_title", L"支持五大功能");
  const std::wstring sub =
      first ? ConfigGet(L"文案", L"slide1_sub", L"播放器 · 电音插件 · 歌曲基调/音阶")
            : ConfigGet(L"文案", L"slide2_sub", L"歌曲消音 · 升降调 · 均衡器处理 · 跟唱");
  DrawTextColored(title, Text30BoldCentered, D2D1::RectF(0, 210, w, 254), kTitle);
  DrawTextColored(sub, Text16MediumCentered, D2D1::RectF(20, 264, w - 20, 294), kSecondaryText);
}

void DrawBar(float w, float h) {
  SharedBrush->SetColor(WithAlpha(PrimaryColor, 0.12f));
  Canvas->FillRectangle(D2D1::RectF(0, h - 86, w, h - 82), SharedBrush);
  const float fill = ProgressFillWidth(DisplayedProgress, w);
  if (fill <= 0) return;
  const D2D1_GRADIENT_STOP stops[2] = {{0.0f, PrimaryColor}, {1.0f, SecondaryColor}};
  // The gradient spans the whole card; the fill shows its left part.
  ComRef<ID2D1LinearGradientBrush> brush(
      CreateLinearGradient(stops, 2, D2D1::Point2F(0, h - 86), D2D1::Point2F(w, h - 86)));
  // High contrast replaces the gradient with the system's highlight colour. If the gradient brush
  // could not be made, only the faint track shows.
  if (HighContrast) {
    SharedBrush->SetColor(SystemDrawColour(COLOR_HIGHLIGHT));
    Canvas->FillRectangle(D2D1::RectF(0, h - 86, fill, h - 82), SharedBrush);
  } else if (brush) {
    Canvas->FillRectangle(D2D1::RectF(0, h - 86, fill, h - 82), brush.get());
  }
}

}  // namespace

float ProgressFillWidth(float progress, float width) {
  // Written as a negated comparison so that NaN also gives 0.
  if (!(progress > 0.002f)) return 0;
  // A started bar is at least 4 wide: on a width of 400, progress 0.005 would give 2 and is raised
  // to 4, while 0.5 gives 200.
  return std::max(4.0f, progress * width);
}

std::wstring ProgressStatusText(bool unpacking, int payloadProgress, int percent) {
  std::wstring text = L"正在完成安装";
  if (unpacking) text = payloadProgress < 20 ? L"正在准备安装文件" : L"正在释放安装文件";
  if (text.size() > 40) text.resize(40);
  return text + L" " + DecimalText(percent) + L"%";
}

void DrawProgressPage() {
  const float w = ContentWidth, h = WindowHeight;
  DrawCarousel(w);
  DrawBar(w, h);
  // In setup mode the finishing text is used whatever the payload state is.
  const bool unpacking = !SetupMode && PayloadState.load() == 3;
  DrawTextColored(ProgressStatusText(unpacking, PayloadProgress.load(), DisplayedPercent),
                  Text16MediumCentered, D2D1::RectF(0, h - 66, w, h - 40), kSecondaryText);
  DrawVersionLabel();
  DrawCloseButton();
}
