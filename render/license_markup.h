// The install notes' markup: items separated by "|", an optional leading "1." number, bold runs
// between "**" pairs and links written as [text](url); and the line layout of the parsed items.
#pragma once

#include <d2d1.h>
#include <dwrite.h>

#include <string>
#include <vector>

#include "app/hit_rects.h"

struct LicenseRun {
  std::wstring text;
  int style = 0;  // 0 plain, 1 bold, 2 link
  std::wstring url;
  int link = -1;  // index into LicenseLinks once laid out
};

struct LicenseItem {
  std::wstring number;  // empty or a digit and "."
  std::vector<LicenseRun> runs;
  std::vector<D2D1_RECT_F> boxes;  // one per non-empty run, unscrolled page coordinates
  float top = 0;
  float height = 0;  // to the next item's top, gap included
};

// The items of the last drawn frame.
extern std::vector<LicenseItem> LicenseItems;

// Appends the runs of one item's text.
void ParseLicenseMarkup(const std::wstring& text, std::vector<LicenseRun>& runs);
// The items of a whole body, in order; items without runs are left out.
std::vector<LicenseItem> ParseLicenseItems(const std::wstring& body);
// LicenseItems from the configured license_body.
void ParseLicenseBody();

// Fixed layout values of the page.
constexpr float kLicenseFirstTop = 86;
constexpr float kLicenseLineHeight = 22;
constexpr float kLicenseItemGap = 20;

// Lays the items out for a content width (DirectWrite measures with the two spaced formats):
// splits plain and bold runs at the end of a line, gives every run its box and every item its
// top and height, and appends each link to `links`. Returns the y below the last item.
float LayoutLicenseItems(std::vector<LicenseItem>& items, float width,
                         std::vector<LicenseLink>& links);

// IDWriteTextLayout::GetLineMetrics, replaceable so that tests can answer as the documentation
// allows (E_NOT_SUFFICIENT_BUFFER with the line count only, the buffer left as it was).
extern HRESULT (*GetLayoutLineMetrics)(IDWriteTextLayout* layout, DWRITE_LINE_METRICS* lines,
                                       UINT32 capacity, UINT32* count);

// UTF-16 length of the first line of `text` laid out with `format` in a box `width` wide, trailing
// spaces and line breaks included; 0 when the layout fails.
size_t FirstLineLength(IDWriteTextFormat* format, const std::wstring& text, float width);
