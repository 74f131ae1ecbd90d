// The feedback box's text laid out one DirectWrite layout per paragraph, and the mapping of a
// content point to a character index. No scrolling: paragraphs starting below the box's bottom
// limit are not laid out.
#pragma once

#include <dwrite.h>
#include <windows.h>

#include <string>
#include <vector>

struct FeedbackLine {
  IDWriteTextLayout* layout;
  int start;     // index in the text
  int length;    // without the line break
  float top;     // DIPs
  float height;  // DIPs
};

// Owns its layouts for one use.
struct FeedbackLines {
  std::vector<FeedbackLine> entries;
  FeedbackLines() = default;
  FeedbackLines(const FeedbackLines&) = delete;
  FeedbackLines& operator=(const FeedbackLines&) = delete;
  ~FeedbackLines();
};

// Where the box puts its text: paragraphs from y = top + 10 while y stays above `bottom`,
// `width` - 28 wide, in Text13. False when nothing was laid out.
bool LayoutParagraphs(const std::wstring& text, float top, float width, float bottom,
                      FeedbackLines* out);
// The same for FeedbackText in the editor (bottom limit WindowHeight + top - 160).
bool LayoutFeedbackText(float top, float width, FeedbackLines* out);

// The index for a point laid out with the text column at x = left.
int IndexInLines(const FeedbackLines& lines, float left, POINT p, int textLength);
// The index in FeedbackText under a content point of the editor's box.
int FeedbackIndexAt(POINT p);
