/*
 * Turns the notes' markup into items made of styled runs, then flows those runs into boxes on the
 * page. Parsing cuts the body at the bars, takes off a leading number and scans the rest for bold
 * marks and links. Layout measures each run, breaks text at the right edge and records boxes and
 * links in drawing order. It splits runs in place and never joins them again, so a layout for
 * another width has to start from freshly parsed items.
 */
#include "render/license_markup.h"

#include "app/config.h"
#include "app/factories.h"
#include "render/com_ref.h"
#include "render/drawing.h"

std::vector<LicenseItem> LicenseItems;

// One pass over the text: plain characters gather in `pending`, and each mark flushes them as a
// run in the style valid so far. "a**b**" gives a plain "a" and a bold "b". An unclosed "**" stays
// bold to the end of this text, but not beyond, since the state is local.
void ParseLicenseMarkup(const std::wstring& text, std::vector<LicenseRun>& runs) {
  std::wstring pending;
  bool bold = false;
  auto flush = [&] {
    if (pending.empty()) return;
    runs.push_back({pending, bold ? 1 : 0, L"", -1});
    pending.clear();
  };
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    if (i + 1 < n && text[i] == L'*' && text[i + 1] == L'*') {
      flush();
      bold = !bold;
      i += 2;
      continue;
    }
    if (text[i] == L'[') {
      const size_t g = text.find(L']', i);
      // For "[a](b)" g is 2 and u is 5, which gives the text "a", the url "b" and i = 6. If any
      // part of the pattern is missing, the bracket falls through and is kept as an ordinary
      // character.
      if (g != std::wstring::npos && g + 2 < n && text[g + 1] == L'(') {
        const size_t u = text.find(L')', g + 2);
        if (u != std::wstring::npos) {
          flush();
          // Markup inside the brackets stays literal, and a link keeps the bold state as it is.
          runs.push_back({text.substr(i + 1, g - i - 1), 2, text.substr(g + 2, u - g - 2), -1});
          i = u + 1;
          continue;
        }
      }
    }
    pending += text[i];
    ++i;
  }
  flush();
}

std::vector<LicenseItem> ParseLicenseItems(const std::wstring& body) {
  std::vector<LicenseItem> items;
  if (body.empty()) return items;
  // With a bar at the end the search below finds one for every segment, so the last item needs no
  // special case.
  const std::wstring text = body.back() == L'|' ? body : body + L"|";
  size_t start = 0;
  while (start < text.size()) {
    const size_t bar = text.find(L'|', start);
    const std::wstring segment = text.substr(start, bar - start);
    start = bar + 1;
    if (segment.empty()) continue;
    LicenseItem item;
    std::wstring rest = segment;
    // Only a single digit counts as a number: "10." stays part of the text.
    if (segment.size() >= 2 && segment[0] >= L'0' && segment[0] <= L'9' && segment[1] == L'.') {
      item.number = segment.substr(0, 2);
      rest = segment.substr(2);
    }
    ParseLicenseMarkup(rest, item.runs);
    // An item that is only a number, such as "1.", has no runs and is dropped here.
    if (!item.runs.empty()) items.push_back(std::move(item));
  }
  return items;
}

void ParseLicenseBody() { LicenseItems = ParseLicenseItems(ConfigGet(L"文案", L"license_body", L"")); }

namespace {

HRESULT LayoutLineMetrics(IDWriteTextLayout* layout, DWRITE_LINE_METRICS* lines, UINT32 capacity,
                          UINT32* count) {
  return layout->GetLineMetrics(lines, capacity, count);
}

}  // namespace

HRESULT (*GetLayoutLineMetrics)(IDWriteTextLayout*, DWRITE_LINE_METRICS*, UINT32,
                                UINT32*) = LayoutLineMetrics;

size_t FirstLineLength(IDWriteTextFormat* format, const std::wstring& text, float width) {
  if (!format || !DWriteFactory || text.empty()) return 0;
  ComRef<IDWriteTextLayout> layout;
  if (FAILED(DWriteFactory->CreateTextLayout(text.c_str(), static_cast<UINT32>(text.size()),
                                             format, width, 1000, layout.out())))
    return 0;
  // A buffer too small for every line is answered with the line count alone; nothing in it is
  // promised to be filled. So ask for the count first, then read all lines.
  UINT32 count = 0;
  HRESULT hr = GetLayoutLineMetrics(layout.get(), nullptr, 0, &count);
  if (FAILED(hr) && hr != E_NOT_SUFFICIENT_BUFFER) return 0;
  if (count == 0) return 0;
  std::vector<DWRITE_LINE_METRICS> lines(count);
  hr = GetLayoutLineMetrics(layout.get(), lines.data(), count, &count);
  if (FAILED(hr) || count == 0) return 0;
  return lines[0].length;
}

namespace {

// Falls back to one line height, so the caller's y still moves on when measuring fails.
float BlockHeight(IDWriteTextFormat* format, const std::wstring& text, float width) {
  ComRef<IDWriteTextLayout> layout;
  DWRITE_TEXT_METRICS metrics = {};
  if (!DWriteFactory ||
      FAILED(DWriteFactory->CreateTextLayout(text.c_str(), static_cast<UINT32>(text.size()),
                                             format, width, 1000, layout.out())) ||
      FAILED(layout->GetMetrics(&metrics)) || !(metrics.height > 0))
    return kLicenseLineHeight;
  return metrics.height;
}

}  // namespace

// x and y are the pen: y is the top of the current line, x the end of its last box. With a width
// of 600 the right edge is 568, and an unnumbered item has 549 for each line.
float LayoutLicenseItems(std::vector<LicenseItem>& items, float width,
                         std::vector<LicenseLink>& links) {
  const float right = width - 32;
  float y = kLicenseFirstTop;
  for (LicenseItem& item : items) {
    const float indent = item.number.empty() ? 19 : 45;
    item.top = y;
    item.boxes.clear();
    float x = indent;
    // True while the current line holds boxes whose height has not been added to y yet.
    bool lineUsed = false;
    // Splits insert runs behind the current one, so the list grows while it is walked.
    for (size_t r = 0; r < item.runs.size(); ++r) {
      // An empty run gets no box, so code that pairs runs with boxes must skip empty runs in the
      // same way.
      if (item.runs[r].text.empty()) continue;
      IDWriteTextFormat* format = item.runs[r].style == 1 ? Text13BoldSpaced : Text13Spaced;
      float w = MeasureTextWidth(format, item.runs[r].text);
      // Only text that starts in mid-line is split; a link moves to the next line whole. With x at
      // 400 and right at 568, a 300 wide run keeps what fits in 168 and the rest becomes the next
      // run.
      if (item.runs[r].style != 2 && x > indent && x < right && w > right - x) {
        const std::wstring text = item.runs[r].text;
        const size_t k = FirstLineLength(format, text, right - x);
        if (k > 0 && k < text.size()) {
          LicenseRun rest{text.substr(k), item.runs[r].style, item.runs[r].url, -1};
          item.runs[r].text = text.substr(0, k);
          item.runs.insert(item.runs.begin() + static_cast<std::ptrdiff_t>(r) + 1, rest);
          w = MeasureTextWidth(format, item.runs[r].text);
        }
      }
      // Taken only after the insert above, which can move the vector's storage and leave an
      // earlier reference dangling.
      LicenseRun& run = item.runs[r];
      D2D1_RECT_F box;
      // Too wide even for a full line: the run gets a block of its own from the indent to the
      // right edge, as tall as its wrapped text, and the next run starts below it.
      if (w > right - indent) {
        if (x > indent) {
          y += kLicenseLineHeight;
          x = indent;
        }
        const float h = BlockHeight(format, run.text, right - indent);
        box = D2D1::RectF(x, y, right, y + h);
        y += h;
        x = indent;
        lineUsed = false;
      } else {
        if (x + w > right) {
          y += kLicenseLineHeight;
          x = indent;
        }
        box = D2D1::RectF(x, y, x + w, y + kLicenseLineHeight);
        x += w;
        lineUsed = true;
      }
      item.boxes.push_back(box);
      if (run.style == 2) {
        // The index is the link's place in `links`, so the list must keep this order for as long
        // as the runs are used.
        run.link = static_cast<int>(links.size());
        links.push_back({box.left, box.top, box.right, box.bottom, run.url});
      }
    }
    if (lineUsed) y += kLicenseLineHeight;
    y += kLicenseItemGap;
    // A one-line item is 22 + 20 = 42 high, so when the first one starts at 86 the second starts
    // at 128.
    item.height = y - item.top;
  }
  return y;
}
