/*
 * Draws the install notes panel and, in the same pass, refreshes the rectangles and scroll values
 * that belong to what is on screen. The cached layout is fetched first, because it supplies the
 * links and the end of the content. The scroll position is then clamped to that content, and only
 * after this are the notes drawn. Boxes are stored unscrolled, and the scroll offset is subtracted
 * at drawing time, so scrolling needs no new layout.
 */
#include "render/license_page.h"

#include <algorithm>

#include "app/config.h"
#include "app/factories.h"
#include "app/ui_state.h"
#include "render/canvas.h"
#include "render/com_ref.h"
#include "render/drawing.h"
#include "render/gradient_button.h"
#include "render/license_markup.h"
#include "render/license_notes.h"

namespace {

const D2D1_COLOR_F kTitle = {0.192f, 0.18f, 0.227f, 1};
const D2D1_COLOR_F kMuted = {0.541f, 0.522f, 0.627f, 1};

int Trunc(float v) { return static_cast<int>(v); }

D2D1_RECT_F ToRect(const HitRect& r) {
  return D2D1::RectF(static_cast<float>(r.left), static_cast<float>(r.top),
                     static_cast<float>(r.right), static_cast<float>(r.bottom));
}

// Width of a text laid out at most maxWidth wide, trailing white space included; 0 on failure.
float LayoutWidth(IDWriteTextFormat* format, const std::wstring& text, float maxWidth) {
  if (!format || !DWriteFactory) return 0;
  ComRef<IDWriteTextLayout> layout;
  DWRITE_TEXT_METRICS metrics = {};
  if (FAILED(DWriteFactory->CreateTextLayout(text.c_str(), static_cast<UINT32>(text.size()),
                                             format, maxWidth, 80, layout.out())) ||
      FAILED(layout->GetMetrics(&metrics)))
    return 0;
  return metrics.widthIncludingTrailingWhitespace;
}

// The gradient runs from the top left corner to a point on the bottom edge 40% across: for w = 600
// it ends at x = 240.2.
void FillPanel(float w, float h) {
  const D2D1_GRADIENT_STOP stops[3] = {
      {0.0f, Rgb(250, 248, 255)}, {0.5f, Rgb(255, 255, 255)}, {1.0f, Rgb(248, 246, 255)}};
  ComRef<ID2D1LinearGradientBrush> brush(CreateLinearGradient(
      stops, 3, D2D1::Point2F(1, 1), D2D1::Point2F(1 + 0.4f * (w - 2), h - 1)));
  if (brush)
    Canvas->FillRoundedRectangle(
        D2D1::RoundedRect(D2D1::RectF(1, 1, w - 1, h - 1), CornerRadius, CornerRadius),
        brush.get());
}

void DrawTitle() {
  if (!Text15BoldCentered) return;
  // The shared format is centred; the title sits at the left for this one call.
  Text15BoldCentered->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_LEADING);
  DrawTextColored(L"安装说明", Text15BoldCentered, D2D1::RectF(25, 22, 241, 42), kTitle);
  // Set to a fixed value, not to a saved one, so the format has to be centred whenever this
  // function is not running.
  Text15BoldCentered->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_CENTER);
}

void DrawCloseCross(float w) {
  const float cx = w - 39;
  // The rectangle follows the content width: for w = 600 the centre is 561 and the square spans
  // 547 to 575, the same area as the hover disc.
  LicenseCloseRect = {Trunc(cx - 14), 19, Trunc(cx + 14), 47};
  const bool hovered = Hover.licenseClose;
  if (hovered) {
    SharedBrush->SetColor(WithAlpha(PrimaryColor, 0.12f));
    Canvas->FillEllipse(D2D1::Ellipse(D2D1::Point2F(cx, 33), 14, 14), SharedBrush);
  }
  SharedBrush->SetColor(hovered ? kTitle : kMuted);
  Canvas->DrawLine(D2D1::Point2F(cx - 5, 28), D2D1::Point2F(cx + 5, 38), SharedBrush, 1.6f);
  Canvas->DrawLine(D2D1::Point2F(cx - 5, 38), D2D1::Point2F(cx + 5, 28), SharedBrush, 1.6f);
}

void DrawRule(float y, float w) {
  SharedBrush->SetColor(WithAlpha(PrimaryColor, 0.14f));
  Canvas->DrawLine(D2D1::Point2F(1, y), D2D1::Point2F(w - 1, y), SharedBrush, 1);
}

D2D1_RECT_F Shifted(D2D1_RECT_F r, float dy) {
  return D2D1::RectF(r.left, r.top - dy, r.right, r.bottom - dy);
}

// The colour comes from the brush at drawing time, so one cached layout serves the normal and the
// hovered look. A layout that could not be made is null and is skipped.
void DrawLayout(IDWriteTextLayout* layout, float x, float y, D2D1_COLOR_F colour) {
  if (!layout) return;
  SharedBrush->SetColor(colour);
  Canvas->DrawTextLayout(D2D1::Point2F(x, y), layout, SharedBrush, D2D1_DRAW_TEXT_OPTIONS_NONE);
}

// Runs, boxes and text layouts are matched by position. `box` moves on only for runs with text,
// which is how the boxes and layouts were filled; counting empty runs too would shift every later
// text into the wrong box.
void DrawItem(const LicenseNotes& notes, size_t index, float scroll) {
  const LicenseItem& item = LicenseItems[index];
  const float top = item.top - scroll;
  DrawLayout(notes.numbers[index].get(), 19, top, TextColour(PrimaryColor));
  const std::vector<ComRef<IDWriteTextLayout>>& texts = notes.texts[index];
  size_t box = 0;
  for (const LicenseRun& run : item.runs) {
    if (run.text.empty() || box >= texts.size()) continue;
    IDWriteTextLayout* text = texts[box].get();
    const D2D1_RECT_F r = Shifted(item.boxes[box++], scroll);
    if (run.style != 2) {
      DrawLayout(text, r.left, r.top, TextColour(Rgb(90, 85, 104)));
      continue;
    }
    // An unplaced link has index -1; without the first test it would look hovered whenever
    // HoveredLicenseLink is -1 as well.
    const bool hovered = run.link >= 0 && run.link == HoveredLicenseLink;
    DrawLayout(text, r.left, r.top, LinkColour(hovered ? kTitle : PrimaryColor));
    SharedBrush->SetColor(LinkColour(hovered ? kTitle : WithAlpha(PrimaryColor, 0.7f)));
    Canvas->DrawLine(D2D1::Point2F(r.left, r.bottom - 1.5f), D2D1::Point2F(r.right, r.bottom - 1.5f),
                     SharedBrush, 1);
  }
}

void DrawNotes(const LicenseNotes& notes, float w, float h) {
  const D2D1_RECT_F viewport = LicenseViewport(w, h);
  // Cuts off items that are only partly inside the viewport, so they do not run over the title or
  // the button. It must be popped before anything outside the notes is drawn.
  Canvas->PushAxisAlignedClip(viewport, D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
  for (size_t i = 0; i < LicenseItems.size() && i < notes.texts.size(); ++i) {
    const float top = LicenseItems[i].top - LicenseScroll;
    // Skips items entirely above or below the viewport. With top 86, height 42 and scroll 50 an
    // item spans 36 to 78, which is above the viewport's 84.
    if (top > viewport.bottom || top + LicenseItems[i].height < viewport.top) continue;
    DrawItem(notes, i, LicenseScroll);
  }
  Canvas->PopAxisAlignedClip();
}

// The scale the frame draws at: its transform scales DIPs to surface pixels.
float FrameScale() {
  D2D1_MATRIX_3X2_F transform;
  Canvas->GetTransform(&transform);
  // The horizontal factor stands for the whole scale, which holds as long as the frame's transform
  // scales both axes alike and does not rotate.
  return transform._11;
}

void DrawScrollbar(const LicenseScrollbar& bar) {
  // Always visible while the notes scroll, so the reader sees there is more; brighter while the
  // pointer is on the track or the thumb is dragged.
  const bool active = LicenseThumbDragging || Hover.licenseTrack;
  SharedBrush->SetColor(Rgb(138, 138, 150, active ? 0.14f : 0.07f));
  Canvas->FillRoundedRectangle(D2D1::RoundedRect(ToRect(bar.track), 3, 3), SharedBrush);
  SharedBrush->SetColor(WithAlpha(PrimaryColor, active ? 0.55f : 0.28f));
  Canvas->FillRoundedRectangle(D2D1::RoundedRect(ToRect(bar.thumb), 3, 3), SharedBrush);
}

}  // namespace

D2D1_RECT_F LicenseViewport(float width, float height) {
  // The height must agree with the height - 146 in LicenseScrollbarFor: for 500 the area runs from
  // 84 to 438, which is 354.
  return D2D1::RectF(19, 84, width - 19, height - 62);
}

// With yEnd 886 and height 546 the content is 800 and the viewport 400, so scrollMax is 400. A
// scroll of 200 gives a thumb 200 high with its top at 84 + 200 * 200 / 400 = 184.
LicenseScrollbar LicenseScrollbarFor(float width, float height, float yEnd, float scroll) {
  LicenseScrollbar bar;
  bar.contentHeight = yEnd - kLicenseFirstTop;
  bar.viewportHeight = height - 146;
  const float t = bar.contentHeight, v = bar.viewportHeight;
  bar.scrollMax = std::max(0.0f, t - v);
  bar.scroll = std::max(std::min(scroll, bar.scrollMax), 0.0f);
  // Leaves both rectangles at zero when everything fits, and keeps the division by scrollMax below
  // from being one by zero.
  if (bar.scrollMax <= 0) return bar;
  // The minimum keeps the thumb large enough to grab in long notes. The travel below uses the
  // final height, so the thumb still ends exactly at the track's bottom.
  bar.thumbHeight = std::max(24.0f, v * v / t);
  bar.thumbTop = 84 + (v - bar.thumbHeight) * bar.scroll / bar.scrollMax;
  bar.track = {Trunc(width - 20), 84, Trunc(width - 14), Trunc(84 + v)};
  bar.thumb = {Trunc(width - 20), Trunc(bar.thumbTop), Trunc(width - 14),
               Trunc(bar.thumbTop + bar.thumbHeight)};
  return bar;
}

// The label gets 24 of padding on each side. A 52 wide label in 600 x 500 gives a button from 483
// to 583 and from 451 to 485.
HitRect LicenseReadButtonFor(float width, float height, float labelWidth) {
  return {Trunc(width - 17 - (labelWidth + 48)), Trunc(height - 49), Trunc(width - 17),
          Trunc(height - 15)};
}

void DrawLicensePage() {
  const float w = ContentWidth, h = ContentHeight;
  LicensePanelRect = {1, 1, Trunc(w - 1), Trunc(h - 1)};
  FillPanel(w, h);
  DrawTitle();
  DrawCloseCross(w);
  DrawRule(63, w);

  // This call may rebuild LicenseItems, so it has to come before DrawNotes, which pairs those
  // items with the layouts in `notes`.
  const LicenseNotes& notes = LicenseNotesFor(w, FrameScale());
  LicenseLinks = notes.links;
  const LicenseScrollbar bar = LicenseScrollbarFor(w, h, notes.yEnd, LicenseScroll);
  LicenseScrollMax = bar.scrollMax;
  // Writing the clamped value back pulls the page into range when the content or the window size
  // changes.
  LicenseScroll = bar.scroll;
  LicenseTrackRect = bar.track;
  LicenseThumbRect = bar.thumb;

  DrawNotes(notes, w, h);
  if (bar.scrollMax > 0) DrawScrollbar(bar);
  DrawRule(h - 63, w);

  // If measuring fails the label width is 0 and the button is still 48 wide.
  LicenseReadButtonRect = LicenseReadButtonFor(w, h, LayoutWidth(Text13Bold, L"我已阅读", w + 200));
  DrawGradientButton(ToRect(LicenseReadButtonRect), L"我已阅读", Hover.licenseRead, true, 8,
                     Text13Bold, nullptr, true);
}
