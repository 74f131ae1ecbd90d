/*
 * Breaks the feedback text into paragraphs at line feeds, lays each out with DirectWrite and maps
 * a point back to a text position. The drawing code and FeedbackIndexAt both build their lines
 * through LayoutFeedbackText, so a press is measured on the same wrapping rules as the painted
 * text. Each FeedbackLine keeps its start in the whole text, which converts between positions in a
 * layout and in the text.
 */
#include "uninstall_ui/feedback_layout.h"

#include <algorithm>

#include "app/config.h"
#include "app/factories.h"
#include "app/ui_state.h"
#include "render/drawing.h"
#include "uninstall_ui/feedback_text.h"

namespace {

constexpr float kBoxTop = 56;
constexpr float kTextLeft = 38;

float ParagraphHeight(IDWriteTextLayout* layout) {
  constexpr UINT32 kMaxLines = 64;
  DWRITE_LINE_METRICS metrics[kMaxLines];
  UINT32 count = 0;
  float sum = 0;
  // More lines than the array holds answer E_NOT_SUFFICIENT_BUFFER with the count set.
  if (SUCCEEDED(layout->GetLineMetrics(metrics, kMaxLines, &count)) && count > 0 &&
      count <= kMaxLines)
    for (UINT32 i = 0; i < count; ++i) sum += metrics[i].height;
  // 20 stands in when the metrics cannot be used, so a paragraph always has a height and `y` keeps
  // advancing in LayoutParagraphs.
  return count == 0 || count > kMaxLines || sum <= 0 ? 20.0f : sum;
}

}  // namespace

// The lines own their layouts, so a layout pointer must not be used after its FeedbackLines is
// gone.
FeedbackLines::~FeedbackLines() {
  for (FeedbackLine& line : entries)
    if (line.layout) line.layout->Release();
}

bool LayoutParagraphs(const std::wstring& text, float top, float width, float bottom,
                      FeedbackLines* out) {
  if (!DWriteFactory || !Text13) return false;
  const size_t n = text.size();
  float y = top + 10;
  size_t start = 0;
  // Paragraphs that would start at or below `bottom` are not laid out. For "ab\n" the entries are
  // start 0 with length 2 and start 3 with length 0; the second gives the caret a place after the
  // break.
  while (y < bottom) {
    const size_t brk = text.find(L'\n', start);
    const size_t end = brk == std::wstring::npos ? n : brk;
    IDWriteTextLayout* layout = nullptr;
    if (FAILED(DWriteFactory->CreateTextLayout(text.c_str() + start,
                                               static_cast<UINT32>(end - start), Text13,
                                               width - 28, 2000, &layout)) ||
        !layout)
      break;
    const float height = ParagraphHeight(layout);
    out->entries.push_back(
        {layout, static_cast<int>(start), static_cast<int>(end - start), y, height});
    if (brk == std::wstring::npos) break;
    // A trailing line break still yields an empty last paragraph.
    start = brk + 1;
    y += height;
    if (start > n) break;
  }
  return !out->entries.empty();
}

bool LayoutFeedbackText(float top, float width, FeedbackLines* out) {
  return LayoutParagraphs(FeedbackText, top, width, WindowHeight + top - 160, out);
}

int IndexInLines(const FeedbackLines& lines, float left, POINT p, int textLength) {
  if (lines.entries.empty()) return textLength;
  const float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
  // The last line is the default, so a point below the text falls into it; a point above the text
  // meets the first line's test.
  const FeedbackLine* line = &lines.entries.back();
  for (const FeedbackLine& entry : lines.entries)
    if (entry.top + entry.height > y) {
      line = &entry;
      break;
    }
  BOOL trailing = FALSE, inside = FALSE;
  DWRITE_HIT_TEST_METRICS metrics = {};
  const int end = line->start + line->length;
  if (FAILED(line->layout->HitTestPoint(x - left, y - line->top, &trailing, &inside, &metrics)))
    return end;
  // A hit on the right half of a character moves on to the position after it. With start 4 and
  // length 3, the right half of the third character gives 4 + 2 + 1 = 7, the line's end, and the
  // result never goes beyond that.
  return std::min(end, line->start + static_cast<int>(metrics.textPosition) + (trailing ? 1 : 0));
}

int FeedbackIndexAt(POINT p) {
  FeedbackLines lines;
  LayoutFeedbackText(kBoxTop, ContentWidth - 48, &lines);
  return IndexInLines(lines, kTextLeft, p, static_cast<int>(FeedbackText.size()));
}
