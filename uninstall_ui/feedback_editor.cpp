// The editor overlay of the feedback page: the free text of "其他原因" in its box.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/config.h"
#include "app/decimal_text.h"
#include "app/hit_rects.h"
#include "render/canvas.h"
#include "render/gradient_button.h"
#include "uninstall_ui/feedback_edit.h"
#include "uninstall_ui/feedback_layout.h"
#include "uninstall_ui/feedback_page.h"
#include "uninstall_ui/feedback_text.h"
#include "uninstall_ui/page_look.h"

namespace {

// feedback_layout.cpp holds the same two values for finding the character under the mouse. Change
// them together, or a press lands beside the text that is drawn.
constexpr float kBoxTop = 56;
constexpr float kTextLeft = 38;

std::wstring Heading() {
  const std::wstring text = ReasonTexts[7];
  // Keeps the part before the first slash; without a slash find gives npos and substr returns the
  // whole text.
  return text.substr(0, text.find(L'/'));
}

void DrawEditorCross(float w) {
  // The area that takes the press is 26 units square around a cross of 8, both centred on (w - 33,
  // 27). Index 1 is the cross, index 0 the cancel button.
  EditorCloseRects[1] = HitOf(D2D1::RectF(w - 46, 14, w - 20, 40));
  SharedBrush->SetColor(Hover.editorClose[1] ? WithAlpha(PrimaryColor, 1) : Rgb(138, 133, 160));
  Canvas->DrawLine({w - 37, 23}, {w - 29, 31}, SharedBrush, 1.6f);
  Canvas->DrawLine({w - 29, 23}, {w - 37, 31}, SharedBrush, 1.6f);
}

// `a` and `b` are positions in the whole text, cut here to each paragraph and made relative to its
// start. In "abc\ndef" a selection from 2 to 5 marks "c" in the first paragraph and "d" in the
// second. The line break belongs to neither, so selecting it alone draws nothing.
void DrawSelection(const FeedbackLines& lines, int a, int b) {
  SharedBrush->SetColor(WithAlpha(PrimaryColor, 0.22f));
  for (const FeedbackLine& line : lines.entries) {
    const int from = std::max(a, line.start), to = std::min(b, line.start + line.length);
    if (from >= to) continue;
    UINT32 count = 0;
    // The first call only asks how many rectangles the range needs.
    line.layout->HitTestTextRange(static_cast<UINT32>(from - line.start),
                                  static_cast<UINT32>(to - from), 0, 0, nullptr, 0, &count);
    if (count == 0) continue;
    std::vector<DWRITE_HIT_TEST_METRICS> rects(count);
    if (FAILED(line.layout->HitTestTextRange(static_cast<UINT32>(from - line.start),
                                             static_cast<UINT32>(to - from), 0, 0, rects.data(),
                                             count, &count)))
      continue;
    // A paragraph that wraps can give several rectangles. They are relative to the layout, so the
    // text's left edge and the paragraph's top are added.
    for (UINT32 i = 0; i < count; ++i) {
      const DWRITE_HIT_TEST_METRICS& m = rects[i];
      Canvas->FillRectangle(D2D1::RectF(kTextLeft + m.left, line.top + m.top,
                                        kTextLeft + m.left + m.width, line.top + m.top + m.height),
                            SharedBrush);
    }
  }
}

// Where the caret stands in the laid-out lines; not placed when no line holds it.
CaretPlace CaretPlaceIn(const FeedbackLines& lines) {
  for (const FeedbackLine& line : lines.entries) {
    // The end position is included, so the caret can stand after the last character. No position
    // fits two paragraphs, because the break takes one index: in "abc\ndef" 3 is the end of the
    // first and 4 the start of the second.
    if (FeedbackCaret < line.start || FeedbackCaret > line.start + line.length) continue;
    float x = 0, y = 0;
    DWRITE_HIT_TEST_METRICS m = {};
    if (FAILED(line.layout->HitTestTextPosition(static_cast<UINT32>(FeedbackCaret - line.start),
                                                FALSE, &x, &y, &m)))
      return {};
    // The caret is one unit shorter than the line at the top and at the bottom.
    return {kTextLeft + x, line.top + y + 1, line.top + y + m.height - 1, true};
  }
  return {};
}

void DrawCaret(const CaretPlace& caret) {
  if (!caret.placed) return;
  SharedBrush->SetColor(WithAlpha(PrimaryColor, 1));
  Canvas->FillRectangle(D2D1::RectF(caret.x, caret.top, caret.x + 1.5f, caret.bottom), SharedBrush);
}

// Records the box for hit testing, then paints background, selection, text and caret in that
// order, so the selection colour lies behind the glyphs.
void DrawBox(float w, float h) {
  const D2D1_RECT_F box = D2D1::RectF(24, kBoxTop, w - 24, h - 104);
  FeedbackBoxRect = HitOf(box);
  const D2D1_ROUNDED_RECT rounded = D2D1::RoundedRect(box, 4, 4);
  SharedBrush->SetColor(Rgb(251, 251, 253));
  Canvas->FillRoundedRectangle(rounded, SharedBrush);
  SharedBrush->SetColor(WithAlpha(PrimaryColor, FeedbackFocused ? 1.0f : 0.22f));
  Canvas->DrawRoundedRectangle(rounded, SharedBrush, 1.2f);

  FeedbackLines lines;
  // The layout takes the box's full width and keeps 14 units free on either side: it wraps at w -
  // 76, which is the space from 38 to w - 38. Its lower bound, WindowHeight + 56 - 160, is the
  // box's bottom edge at h - 104.
  LayoutFeedbackText(kBoxTop, w - 48, &lines);
  if (FeedbackText.empty())
    DrawTextColored(L"希望我们增加什么功能（选填，100 字内，可换行）", Text13,
                    D2D1::RectF(kTextLeft, 68, w - kTextLeft, 88), Rgb(176, 176, 176));
  const int a = std::min(FeedbackAnchor, FeedbackCaret), b = std::max(FeedbackAnchor, FeedbackCaret);
  DrawSelection(lines, a, b);
  if (!FeedbackText.empty()) {
    // DrawSelection leaves its own colour in the shared brush, so the ink colour has to be set
    // after it.
    SharedBrush->SetColor(InkColour());
    for (const FeedbackLine& line : lines.entries)
      Canvas->DrawTextLayout({kTextLeft, line.top}, line.layout, SharedBrush);
  }
  const CaretPlace caret = CaretPlaceIn(lines);
  // Updated whether or not the caret is visible at this moment. When no laid-out line holds the
  // caret, the last known place stays.
  if (caret.placed) FeedbackCaretPlace = caret;
  // The caret is drawn only with the focus, without a selection and in the visible half of the
  // blink.
  if (FeedbackFocused && a == b && CaretBlinkOn(FrameTick, CaretBlinkStart)) DrawCaret(caret);
}

void DrawError(float w, float h) {
  if (FeedbackError.empty()) return;
  // The shared format is switched for this one text and set back before the frame goes on.
  Text12Centered->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_LEADING);
  // The right edge at w - 230 ends 16 units before the cancel button, which starts at w - 214.
  DrawTextColored(FeedbackError, Text12Centered, D2D1::RectF(24, h - 60, w - 230, h - 42),
                  NoticeRedColour());
  Text12Centered->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_CENTER);
}

}  // namespace

// Paints an opaque panel over the whole window first, so nothing of the page below shows through.
// The rectangles of cross, box and buttons are stored while drawing, and PressFeedbackPage tests
// against these, so moving a control here moves its press area too.
void DrawFeedbackEditor() {
  const float w = WindowWidth, h = WindowHeight;
  const D2D1_ROUNDED_RECT panel =
      D2D1::RoundedRect(D2D1::RectF(0, 0, w, h), CornerRadius, CornerRadius);
  SharedBrush->SetColor(D2D1::ColorF(1, 1, 1, 1));
  Canvas->FillRoundedRectangle(panel, SharedBrush);
  SharedBrush->SetColor(WithAlpha(PrimaryColor, 0.12f));
  Canvas->DrawRoundedRectangle(panel, SharedBrush, 1.0f);

  DrawTextColored(Heading(), Text16Semibold, D2D1::RectF(24, 16, w - 60, 44), InkColour());
  DrawEditorCross(w);
  DrawBox(w, h);

  // Counts UTF-16 code units, as kFeedbackLimit does, so a character outside the basic plane
  // counts as two. The 100 is written out here and must follow that limit.
  const std::wstring counter = DecimalText(static_cast<long long>(FeedbackText.size())) + L"/100";
  DrawTextColored(counter, Text12Centered, D2D1::RectF(w - 90, h - 98, w - 28, h - 82),
                  Rgb(185, 185, 194));
  DrawError(w, h);

  const D2D1_RECT_F cancel = D2D1::RectF(w - 214, h - 70, w - 126, h - 34);
  const D2D1_RECT_F confirm = D2D1::RectF(w - 116, h - 70, w - 28, h - 34);
  EditorCloseRects[0] = HitOf(cancel);
  EditorConfirmRect = HitOf(confirm);
  DrawGradientButton(cancel, L"取消", Hover.editorClose[0], true, -1, Text15BoldCentered, nullptr,
                     false);
  DrawGradientButton(confirm, L"确定", Hover.editorConfirm, true, -1, Text15BoldCentered, nullptr,
                     false);
}
