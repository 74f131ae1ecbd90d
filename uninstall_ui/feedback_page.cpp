/*
 * Draws the feedback page from the choices held here and, in the same pass, records the hit
 * rectangle of each reason, star and the submit button from the coordinates being drawn.
 * DrawFeedbackPage paints the page from top to bottom and the open editor last, so that it lies
 * over the rest. Drawing only reads the selection and the rating.
 */
#include "uninstall_ui/feedback_page.h"

#include "app/config.h"
#include "app/hit_rects.h"
#include "app/ui_state.h"
#include "render/canvas.h"
#include "render/gradient_button.h"
#include "uninstall_ui/page_look.h"

bool ReasonSelected[8] = {};
int StarRating = 0;
const wchar_t* const ReasonTexts[8] = {
    L"RVC模型数量少",     L"变声延迟较高",     L"变声效果不够逼真", L"功能不够丰富",
    L"语音合成价格偏贵", L"软件占用资源较高", L"安装或使用不方便", L"其他原因"};

namespace {

// Reasons fill two columns row by row: i = 5 is column 1, row 2, so x = 34 + 188 = 222 and y = 112
// + 60 = 172.
void DrawReason(int i) {
  const float x = 34.0f + 188 * (i % 2), y = 112.0f + 30 * (i / 2);
  // The hit area takes in the label as well as the small box.
  ReasonRects[i] = HitOf(D2D1::RectF(x, y, x + 172, y + 20));
  const bool on = ReasonSelected[i];
  const D2D1_ROUNDED_RECT box = D2D1::RoundedRect(D2D1::RectF(x, y + 2, x + 15, y + 17), 4, 4);
  SharedBrush->SetColor(on ? WithAlpha(PrimaryColor, 1) : D2D1::ColorF(1, 1, 1, 1));
  Canvas->FillRoundedRectangle(box, SharedBrush);
  SharedBrush->SetColor(WithAlpha(PrimaryColor, on ? 1.0f : 0.35f));
  Canvas->DrawRoundedRectangle(box, SharedBrush, 2.0f);
  if (on)
    DrawTick({x + 3.5f, y + 9.5f}, {x + 6.5f, y + 12.5f}, {x + 11.5f, y + 6.5f}, 2.0f);
  DrawTextColored(ReasonTexts[i], Text13, D2D1::RectF(x + 23, y, x + 178, y + 20), InkColour());
}

void DrawRating(float w) {
  // Centres five cells of 30: w = 400 gives s = 125, and the last star ends at 275.
  const float s = (w - 150) / 2;
  const float label = MeasureTextWidth(Text13, L"评价");
  DrawTextColored(L"评价", Text13, D2D1::RectF(s - 12 - label - 2, 252, s - 12 + 2, 274),
                  InkColour());
  for (int j = 0; j < 5; ++j) {
    const D2D1_RECT_F r = D2D1::RectF(s + 30 * j, 244, s + 30 * j + 30, 276);
    StarRects[j] = HitOf(r);
    // j counts from 0 and StarRating from 1, so a rating of 3 lights cells 0 to 2 and 0 lights
    // none.
    DrawTextColored(L"★", Text22Centered, r, j < StarRating ? Rgb(246, 200, 74) : Rgb(224, 224, 224));
  }
}

}  // namespace

void DrawFeedbackPage() {
  const float w = WindowWidth, h = WindowHeight, cx = w / 2;
  DrawTextColored(L"请告诉我们卸载的原因", Text17SemiboldCentered, D2D1::RectF(0, 44, w, 74),
                  InkColour());
  DrawTextColored(L"您的反馈将帮助我们持续改进", Text13Centered, D2D1::RectF(0, 78, w, 100),
                  GreyTextColour());
  for (int i = 0; i < 8; ++i) DrawReason(i);
  DrawRating(w);
  DrawUninstallNoticeAt(288);
  const D2D1_RECT_F submit = D2D1::RectF(cx - 100, h - 84, cx + 100, h - 40);
  SubmitButtonRect = HitOf(submit);
  DrawGradientButton(submit, L"提交并继续", Hover.submit, true, -1, Text15BoldCentered, nullptr,
                     false);
  DrawCloseButton();
  if (FeedbackEditorOpen) DrawFeedbackEditor();
}
