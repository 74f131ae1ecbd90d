/*
 * Checks the license page from the text inward: markup is parsed into items and runs, the runs get
 * boxes at real text widths, and whole frames are drawn and read back as pixels. Boxes are in page
 * coordinates that ignore scrolling; drawing clamps the scroll and publishes rectangles and links
 * in globals, which the frame tests read after a draw. Most expected positions follow from a text
 * area starting at x 19 and y 86, lines of 22 and a gap of 20 after an item. Config, scroll and
 * hover state are globals too, so the fixtures set them before each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/config.h"
#include "app/hit_rects.h"
#include "app/ui_state.h"
#include "render/canvas.h"
#include "render/drawing.h"
#include "render/license_markup.h"
#include "render/license_notes.h"
#include "render/license_page.h"
#include "tests/render/offscreen_frame.h"
#include "ui/frame.h"
#include "ui/hover.h"

namespace {

// One expected run. In the cases below, style 0 is plain, 1 bold and 2 a link, and only links
// carry a url.
struct R {
  std::wstring text;
  int style;
  std::wstring url;
};

// The parser must leave link at -1. The index into the link list is filled in by the layout, so
// this comparison suits freshly parsed runs only.
bool operator==(const LicenseRun& a, const R& b) {
  return a.text == b.text && a.style == b.style && a.url == b.url && a.link == -1;
}

// Failure messages are narrow strings, so characters from 128 up become '?', one for one, which
// keeps the length readable.
std::string Narrow(const std::wstring& w) {
  std::string s;
  for (wchar_t c : w) s += c < 128 ? static_cast<char>(c) : '?';
  return s;
}

// A bar separates items, and one digit with a dot at the very start of a segment becomes its
// number. "1.a||b" thus gives an item "1." with the run "a" and an unnumbered item "b"; the empty
// segment between the bars gives nothing. A segment without runs is dropped even if it has a
// number, as "1.|2.x" shows.
TEST(LicenseMarkup, ItemsAndRuns) {
  struct Item {
    std::wstring number;
    std::vector<R> runs;
  };
  const struct Case {
    const char* what;
    std::wstring body;
    std::vector<Item> items;
  } cases[] = {
      {"number, leading space kept, bold run",
       L"1. **软件介绍**：",
       {{L"1.", {{L" ", 0, L""}, {L"软件介绍", 1, L""}, {L"：", 0, L""}}}}},
      {"no trailing bar, two bars in a row",
       L"1.a||b",
       {{L"1.", {{L"a", 0, L""}}}, {L"", {{L"b", 0, L""}}}}},
      {"the same with a trailing bar", L"1.a||b|", {{L"1.", {{L"a", 0, L""}}}, {L"", {{L"b", 0, L""}}}}},
      {"a segment of only ** gives no item", L"**|x", {{L"", {{L"x", 0, L""}}}}},
      {"an unmatched ** makes the rest bold", L"a**b", {{L"", {{L"a", 0, L""}, {L"b", 1, L""}}}}},
      {"two-digit numbers stay text", L"10. x", {{L"", {{L"10. x", 0, L""}}}}},
      {"a number alone gives no item", L"1.|2.x", {{L"2.", {{L"x", 0, L""}}}}},
      {"nothing is trimmed", L" 1. x ", {{L"", {{L" 1. x ", 0, L""}}}}},
      {"link between text",
       L"see [常见问题](https://a.example/faq) now",
       {{L"", {{L"see ", 0, L""}, {L"常见问题", 2, L"https://a.example/faq"}, {L" now", 0, L""}}}}},
      {"a link inside bold keeps the bold state around it",
       L"**a[b](u)c**d",
       {{L"", {{L"a", 1, L""}, {L"b", 2, L"u"}, {L"c", 1, L""}, {L"d", 0, L""}}}}},
      {"markup inside the brackets is literal", L"[**x**](u)", {{L"", {{L"**x**", 2, L"u"}}}}},
      {"empty link text and url", L"[](u)[x]()", {{L"", {{L"", 2, L"u"}, {L"x", 2, L""}}}}},
      {"a link without its ) is plain text", L"a [b](u", {{L"", {{L"a [b](u", 0, L""}}}}},
      {"a link without ( is plain text", L"[b] (u)", {{L"", {{L"[b] (u)", 0, L""}}}}},
      {"nothing after ( is plain text", L"x[b](", {{L"", {{L"x[b](", 0, L""}}}}},
      {"the first ] ends the text", L"[a]b](u)", {{L"", {{L"[a]b](u)", 0, L""}}}}},
      {"the first ) ends the url", L"[a](u)v)", {{L"", {{L"a", 2, L"u"}, {L"v)", 0, L""}}}}},
      {"empty body", L"", {}},
      {"only bars", L"|||", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<LicenseItem> items = ParseLicenseItems(c.body);
    // The sizes are asserted before the loops index both lists in step; a mismatch would otherwise
    // read past the shorter one.
    ASSERT_EQ(items.size(), c.items.size());
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].number, c.items[i].number) << i;
      ASSERT_EQ(items[i].runs.size(), c.items[i].runs.size()) << i;
      for (size_t r = 0; r < items[i].runs.size(); ++r)
        EXPECT_TRUE(items[i].runs[r] == c.items[i].runs[r])
            << i << "/" << r << ": " << Narrow(items[i].runs[r].text);
    }
  }
}

TEST(LicenseMarkup, ParseAppendsToTheGivenRuns) {
  // One default run is already there, so a parser that cleared or overwrote the vector would fail
  // on the size or on runs[1].
  std::vector<LicenseRun> runs(1);
  ParseLicenseMarkup(L"**a**", runs);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_TRUE(runs[1] == (R{L"a", 1, L""}));
}

// The layout with the page's real text formats (DirectWrite measures).
class LicenseLayout : public testing::Test {
 protected:
  // If the ASSERT fails, googletest skips the test body but still runs TearDown, which releases
  // whatever OpenOffscreen had made by then.
  void SetUp() override {
    LoadSetupConfig();
    ShadowEnabled = false;
    ASSERT_TRUE(OpenOffscreen(420, 400, 1.0f, &frame_));
  }
  void TearDown() override { CloseOffscreen(&frame_); }
  std::vector<LicenseItem> Laid(const std::wstring& body, float* yEnd = nullptr) {
    std::vector<LicenseItem> items = ParseLicenseItems(body);
    // Cleared first, so after several calls in one test links_ holds the links of the last body
    // only.
    links_.clear();
    const float y = LayoutLicenseItems(items, 420, links_);
    if (yEnd) *yEnd = y;
    return items;
  }
  // A plain text of at most `width` DIPs, as wide as whole characters allow.
  static std::wstring TextOfWidth(float width) {
    // The count is rounded down. If a character measured 13 DIPs, a width of 369 would give 28 of
    // them, 364 DIPs in all. A failed measurement gives an empty text instead of a division by
    // zero.
    const float one = MeasureTextWidth(Text13Spaced, L"字");
    return one > 0 ? std::wstring(static_cast<size_t>(width / one), L'字') : L"";
  }
  OffscreenFrame frame_;
  std::vector<LicenseLink> links_;
  // The right edge of the text at width 420, which is 388, leaving lines of 388 - 19 = 369 DIPs.
  // Inside this fixture's tests the name hides the struct R above.
  const float R = 420 - 32;
};

// The first item has one line, so it takes 22 + 20 = 42 and the second starts at 86 + 42 = 128,
// ending at 170. An item's height includes the gap below it, while its boxes stop at the bottom of
// the line.
TEST_F(LicenseLayout, ShortItemsTileThePage) {
  float yEnd = 0;
  const auto items = Laid(L"1. **a**b|c", &yEnd);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].top, 86);
  EXPECT_EQ(items[0].height, 22 + 20);
  EXPECT_EQ(items[1].top, 128);
  ASSERT_EQ(items[0].boxes.size(), 3u);
  EXPECT_EQ(items[0].boxes[0].left, 45) << "a numbered item is indented past its number";
  EXPECT_EQ(items[0].boxes[1].left, 45 + MeasureTextWidth(Text13Spaced, L" "));
  // Each run starts where the previous one ends, measured in that run's own format: the bold "a"
  // must be measured with the bold format or "b" would be misplaced. The sum is a float, hence the
  // tolerant comparison.
  EXPECT_FLOAT_EQ(items[0].boxes[2].left,
                  items[0].boxes[1].left + MeasureTextWidth(Text13BoldSpaced, L"a"));
  EXPECT_EQ(items[0].boxes[2].bottom, 86 + 22);
  EXPECT_EQ(items[1].boxes[0].left, 19);
  EXPECT_EQ(yEnd, 128 + 42);
  EXPECT_TRUE(links_.empty());
}

TEST_F(LicenseLayout, ALinkIsNeverSplit) {
  // The lead leaves at least 40 DIPs free on the first line: too little for the ten-character
  // link, which still fits a line of its own. It therefore moves down whole, to 86 + 22 = 108.
  const std::wstring lead = TextOfWidth(R - 19 - 40);
  const auto items = Laid(lead + L"[一个不会被拆开的链接](https://a.example/)");
  ASSERT_EQ(items[0].runs.size(), 2u) << "the link moved on whole";
  ASSERT_EQ(items[0].boxes.size(), 2u);
  const D2D1_RECT_F link = items[0].boxes[1];
  EXPECT_EQ(link.left, 19);
  EXPECT_EQ(link.top, 86 + 22);
  EXPECT_EQ(link.bottom, 86 + 44);
  ASSERT_EQ(links_.size(), 1u);
  // The layout has replaced the parser's -1 with the link's index in links_, and the link takes
  // over its run's box.
  EXPECT_EQ(items[0].runs[1].link, 0);
  EXPECT_EQ(links_[0].url, L"https://a.example/");
  EXPECT_EQ(links_[0].left, link.left);
  EXPECT_EQ(links_[0].right, link.right);
  EXPECT_EQ(items[0].height, 44 + 20);
}

TEST_F(LicenseLayout, ALinkWiderThanALineIsAFullWidthBlock) {
  // About 429 DIPs, more than one line of 369 but less than two. Moving to a new line cannot make
  // it fit, so it wraps inside a box of the full line width.
  const std::wstring wide = TextOfWidth(R - 19 + 60);
  const auto items = Laid(L"ab[" + wide + L"](u)c");
  ASSERT_EQ(items[0].boxes.size(), 3u);
  const D2D1_RECT_F block = items[0].boxes[1];
  EXPECT_EQ(block.left, 19) << "a new line first";
  EXPECT_EQ(block.top, 86 + 22);
  EXPECT_EQ(block.right, R) << "the block spans the line";
  // The block's height comes from measured text, so one DIP of slack is allowed below 44.
  EXPECT_GE(block.bottom - block.top, 43) << "two lines of 22";
  const D2D1_RECT_F after = items[0].boxes[2];
  EXPECT_EQ(after.left, 19) << "the text after a block starts a line";
  EXPECT_EQ(after.top, block.bottom);
  // Wrapping over two lines still gives a single link, whose rectangle covers the entire block.
  EXPECT_EQ(links_.size(), 1u);
  EXPECT_EQ(links_[0].bottom, block.bottom);
}

TEST_F(LicenseLayout, APlainRunIsCutAtItsFirstLine) {
  // The lead takes about 100 of the 369 DIPs, so the body, nearly a line long, cannot fit behind
  // it. Lead and body together need about 469 DIPs, hence two lines and a height of 44 + 20.
  const std::wstring lead = L"**" + TextOfWidth(100) + L"**";
  const std::wstring body = TextOfWidth(R - 19);  // a whole line, starting 100 DIPs in
  const auto items = Laid(lead + body);
  const auto& runs = items[0].runs;
  const auto& boxes = items[0].boxes;
  ASSERT_GE(runs.size(), 3u);
  ASSERT_EQ(boxes.size(), runs.size());
  // The cut adds runs to the item. Joining the pieces after the lead must give back the body, so
  // no character is lost or doubled at a cut.
  std::wstring joined;
  for (size_t r = 1; r < runs.size(); ++r) {
    EXPECT_EQ(runs[r].style, 0) << "the remainder keeps the style";
    joined += runs[r].text;
  }
  EXPECT_EQ(joined, body);
  EXPECT_EQ(boxes[1].top, 86);
  EXPECT_LE(boxes[1].right, R);
  EXPECT_GT(boxes[1].right, R - 30) << "filled up to the end of the line";
  // What is left of the line may still take a further cut; everything after it is on line two.
  const size_t next = boxes[2].top == 86 ? 3 : 2;
  ASSERT_LT(next, boxes.size());
  EXPECT_EQ(boxes[next].left, 19);
  for (size_t r = next; r < boxes.size(); ++r) EXPECT_EQ(boxes[r].top, 86 + 22) << r;
  EXPECT_EQ(items[0].height, 44 + 20);
}

TEST_F(LicenseLayout, ARunWiderThanALineFromItsStartIsABlock) {
  // 2.5 x 369 = 922.5 DIPs needs three lines. The run already starts at the left edge, so it
  // becomes one wrapped block of 3 x 22 = 66 instead of being cut.
  const std::wstring wide = TextOfWidth(2.5f * (R - 19));
  float yEnd = 0;
  const auto items = Laid(wide, &yEnd);
  ASSERT_EQ(items[0].runs.size(), 1u) << "nothing to cut at the start of a line";
  const D2D1_RECT_F block = items[0].boxes[0];
  EXPECT_EQ(block.left, 19);
  EXPECT_EQ(block.top, 86);
  EXPECT_EQ(block.right, R);
  EXPECT_NEAR(block.bottom - block.top, 66, 1) << "three lines of 22";
  // The block has already moved the position below itself. Adding the usual closing line of 22 as
  // well would leave a hole before the next item.
  EXPECT_EQ(yEnd, block.bottom + 20) << "no extra line after a block";
}

TEST_F(LicenseLayout, FirstLineLengthCountsTrailingSpaces) {
  EXPECT_EQ(FirstLineLength(Text13Spaced, L"ab cd", 1000), 5u);
  // The width has room for "aaaa b" but not for the second word, so the line breaks after the
  // space: four letters and the space make 5. The remainder then starts with "b", not with a
  // blank.
  const size_t k = FirstLineLength(Text13Spaced, L"aaaa bbbb", MeasureTextWidth(Text13Spaced, L"aaaa b"));
  EXPECT_EQ(k, 5u) << "the space stays with the first line";
  EXPECT_EQ(FirstLineLength(Text13Spaced, L"", 100), 0u);
  // A run's box is its measured width: laid out in it, the run must stay on one line.
  for (const wchar_t* text : {L"不会上传您的录音", L"软件介绍", L"Lirvox 是一款实时变声软件"}) {
    for (IDWriteTextFormat* format : {Text13Spaced, Text13BoldSpaced}) {
      const std::wstring t = text;
      // If the measured width were a fraction too small, the text would wrap in its own box and be
      // cut although it fits.
      EXPECT_EQ(FirstLineLength(format, t, MeasureTextWidth(format, t)), t.size())
          << Narrow(t) << (format == Text13Spaced ? " plain" : " bold");
    }
  }
}

// GetLineMetrics as the documentation allows it to answer a buffer too small for every line: the
// line count and E_NOT_SUFFICIENT_BUFFER, the buffer untouched.
HRESULT CountOnlyWhenShort(IDWriteTextLayout* layout, DWRITE_LINE_METRICS* lines, UINT32 capacity,
                           UINT32* count) {
  // The real call gets room for 64 lines, so the count is known before the caller's capacity is
  // judged. A layout of more lines fails here, and that error is passed on.
  std::vector<DWRITE_LINE_METRICS> all(64);
  const HRESULT hr = layout->GetLineMetrics(all.data(), static_cast<UINT32>(all.size()), count);
  if (FAILED(hr)) return hr;
  if (capacity < *count) return E_NOT_SUFFICIENT_BUFFER;
  std::copy(all.begin(), all.begin() + *count, lines);
  return S_OK;
}

TEST_F(LicenseLayout, FirstLineLengthReadsAllLinesWhenTheBufferIsShort) {
  // GetLayoutLineMetrics is a global function pointer. It is put back before the expectations, and
  // nothing in between can leave the test early, so later tests get the real call.
  const auto real = GetLayoutLineMetrics;
  GetLayoutLineMetrics = CountOnlyWhenShort;
  const std::wstring text = L"aaaa bbbb cccc";
  const size_t k = FirstLineLength(Text13Spaced, text, MeasureTextWidth(Text13Spaced, L"aaaa b"));
  const size_t whole = FirstLineLength(Text13Spaced, text, 1000);
  GetLayoutLineMetrics = real;
  EXPECT_EQ(k, 5u) << "three lines: the first is read all the same";
  EXPECT_EQ(whole, text.size()) << "one line";
}

// The content height is its end minus 86, the top of the first item, while the viewport starts at
// 84 and ends at 420 - 62 = 358.
TEST(LicenseGeometry, ScrollClampAndScrollbar) {
  // 540 x 420: viewport 274 high.
  const D2D1_RECT_F viewport = LicenseViewport(540, 420);
  EXPECT_EQ(viewport.left, 19);
  EXPECT_EQ(viewport.top, 84);
  EXPECT_EQ(viewport.right, 521);
  EXPECT_EQ(viewport.bottom, 358);

  // The boundary case: content exactly as high as the viewport needs no bar, so a leftover scroll
  // of 50 is dropped and both rectangles stay empty.
  LicenseScrollbar fits = LicenseScrollbarFor(540, 420, 86 + 274, 50);
  EXPECT_EQ(fits.viewportHeight, 274);
  EXPECT_EQ(fits.scrollMax, 0);
  EXPECT_EQ(fits.scroll, 0) << "forced to 0";
  EXPECT_EQ(fits.track.right, 0);
  EXPECT_EQ(fits.thumb.bottom, 0);

  // Content T = 548 in a viewport V = 274 gives a thumb of 274 x 274 / 548 = 137 and a travel of
  // 274 - 137 = 137. Scrolled to the end, the thumb's top is at 84 + 137 = 221; values outside 0
  // to 274 are clamped first.
  const struct {
    float scroll, clamped, thumbTop;
  } cases[] = {{-40, 0, 84}, {0, 0, 84}, {274, 274, 84 + 137}, {1000, 274, 84 + 137}};
  for (const auto& c : cases) {
    const LicenseScrollbar bar = LicenseScrollbarFor(540, 420, 86 + 548, c.scroll);
    EXPECT_EQ(bar.scrollMax, 274);
    EXPECT_EQ(bar.scroll, c.clamped);
    EXPECT_EQ(bar.thumbHeight, 137) << "V * V / T";
    EXPECT_EQ(bar.thumbTop, c.thumbTop);
    EXPECT_EQ(bar.track.left, 520);
    EXPECT_EQ(bar.track.right, 526);
    EXPECT_EQ(bar.track.top, 84);
    EXPECT_EQ(bar.track.bottom, 358);
    EXPECT_EQ(bar.thumb.top, static_cast<int>(c.thumbTop));
  }
  // The plain formula would give 274 x 274 / 10960, about 6.9, which is too small to grab.
  EXPECT_EQ(LicenseScrollbarFor(540, 420, 86 + 274 * 40, 0).thumbHeight, 24) << "at least 24";

  // The button is its text width plus 48, here 100.5, and 34 high. Its left edge of 422.5 is
  // truncated to 422.
  const HitRect button = LicenseReadButtonFor(540, 420, 52.5f);
  EXPECT_EQ(button.right, 523);
  EXPECT_EQ(button.bottom, 405);
  EXPECT_EQ(button.top, 371);
  EXPECT_EQ(button.left, static_cast<int>(540 - 17 - 100.5f));
}

// The whole page drawn over the welcome page.
class LicensePageFrames : public testing::Test {
 protected:
  // Drawing reads all of these globals, and earlier tests may have changed them. Reloading the
  // config also undoes a body set by SetBody.
  void SetUp() override {
    LoadSetupConfig();
    ShadowEnabled = false;
    UiState = 0;
    LicenseOpen = true;
    OptionsPanelOpen = false;
    LicenseScroll = 0;
    LicenseThumbDragging = false;
    Hover = HoverFlags{};
    HoveredLicenseLink = -1;
  }
  void TearDown() override {
    CloseOffscreen(&frame_);
    LicenseOpen = false;
  }
  void Draw(float width, float height, float scale = 1.0f) {
    // The frame is reopened only for a new size or scale. Draws at the same size share one target,
    // which lets a test check what is kept between frames.
    if (!frame_.target || ContentWidth != width || ContentHeight != height || DpiScale != scale) {
      ASSERT_TRUE(OpenOffscreen(width, height, scale, &frame_));
    }
    // Each frame gets the same argument, so two pictures differ only through the state a test
    // changed.
    ASSERT_TRUE(SUCCEEDED(DrawFrameContent(7000000)));
    pixels_ = ReadPixels(frame_);
  }
  // Replaces the value up to the carriage return; if none follows, the count is huge and replace
  // stops at the end of the string. Call it before the first Draw, because notes already laid out
  // for a width and scale are reused.
  void SetBody(const std::wstring& body) {
    const std::wstring key = L"license_body=";
    const size_t at = SetupConfig.find(key);
    ASSERT_NE(at, std::wstring::npos);
    const size_t end = SetupConfig.find(L'\r', at);
    SetupConfig.replace(at + key.size(), end - at - key.size(), body);
  }
  // Converts with scale 1, so use it only after a draw at that scale.
  uint32_t At(float x, float y) const { return PixelAt(pixels_, frame_, x, y, 1.0f); }
  OffscreenFrame frame_;
  std::vector<uint32_t> pixels_;
};

TEST_F(LicensePageFrames, WideWindowRectangles) {
  Draw(540, 420);
  const HitRect& p = LicensePanelRect;
  EXPECT_TRUE(p.left == 1 && p.top == 1 && p.right == 539 && p.bottom == 419);
  const HitRect& c = LicenseCloseRect;
  EXPECT_TRUE(c.left == 487 && c.top == 19 && c.right == 515 && c.bottom == 47);
  EXPECT_EQ(LicenseReadButtonRect.right, 523);
  EXPECT_EQ(LicenseReadButtonRect.bottom, 405);
  EXPECT_EQ(LicenseReadButtonRect.top, 371);
  EXPECT_GT(LicenseScrollMax, 0) << "the sample's notes are longer than the page";
  EXPECT_EQ(LicenseTrackRect.left, 520);
  EXPECT_EQ(LicenseTrackRect.right, 526);
  EXPECT_EQ(LicenseTrackRect.top, 84);
  EXPECT_EQ(LicenseTrackRect.bottom, 358);
  EXPECT_EQ(LicenseThumbRect.top, 84);
}

TEST_F(LicensePageFrames, ANoteThatFitsHasNoScrollbar) {
  SetBody(L"1. 只有一条。");
  // A scroll left over from longer notes; drawing must write 0 back to the global, not just ignore
  // it.
  LicenseScroll = 80;
  Draw(420, 400);
  EXPECT_EQ(LicenseScrollMax, 0);
  EXPECT_EQ(LicenseScroll, 0);
  const HitRect zero;
  EXPECT_TRUE(LicenseTrackRect.left == zero.left && LicenseTrackRect.bottom == zero.bottom);
  EXPECT_TRUE(LicenseThumbRect.right == 0 && LicenseThumbRect.bottom == 0);
  ASSERT_EQ(LicenseItems.size(), 1u);
}

TEST_F(LicensePageFrames, AnEmptyBodyShowsTheBarePanel) {
  SetBody(L"");
  Draw(420, 400);
  EXPECT_TRUE(LicenseItems.empty());
  EXPECT_TRUE(LicenseLinks.empty());
  EXPECT_EQ(LicenseScrollMax, 0);
  EXPECT_EQ(LicenseReadButtonRect.right, 403);
}

TEST_F(LicensePageFrames, ScrollIsClampedAndLinksFollowIt) {
  LicenseScroll = 1e6f;
  Draw(420, 400);
  const float max = LicenseScrollMax;
  ASSERT_GT(max, 0);
  EXPECT_EQ(LicenseScroll, max);
  EXPECT_EQ(LicenseThumbRect.bottom, LicenseTrackRect.bottom) << "the thumb at the end";
  ASSERT_EQ(LicenseLinks.size(), 2u) << "the sample's two links";
  EXPECT_EQ(LicenseLinks[0].url, L"https://lirvox.example/faq");

  // The link under the pointer is found in the scrolled page.
  const LicenseLink& link = LicenseLinks[1];
  // Link boxes ignore scrolling, so the point in the window is the link's centre moved up by the
  // scroll.
  const POINT on = {static_cast<int>((link.left + link.right) / 2),
                    static_cast<int>((link.top + link.bottom) / 2 - static_cast<int>(max))};
  EXPECT_EQ(LicenseLinkAt(on), 1);
  // The lookup reads the current scroll itself: without a new frame, the same point now falls on
  // another part of the page.
  LicenseScroll = 0;
  EXPECT_EQ(LicenseLinkAt(on), -1);
}

// The scrollbar rests faint while shown and brightens on the track or while dragging.
TEST_F(LicensePageFrames, ScrollbarRestingAndActiveLooks) {
  auto thumbGreen = [&] {
    return GreenOf(At(LicenseThumbRect.left + 3.0f,
                      (LicenseThumbRect.top + LicenseThumbRect.bottom) / 2.0f));
  };
  Draw(420, 400);
  ASSERT_GT(LicenseScrollMax, 0);
  const int resting = thumbGreen();
  const int background = GreenOf(At(LicenseThumbRect.left - 4.0f, 300));
  EXPECT_LT(resting, background - 20) << "the resting thumb is visible";
  Hover.licenseTrack = true;
  Draw(420, 400);
  const int hovered = thumbGreen();
  EXPECT_LT(hovered, resting - 20);
  // Hover is cleared first, so dragging alone has to give the active look, as when the pointer
  // leaves the track with the button held.
  Hover.licenseTrack = false;
  LicenseThumbDragging = true;
  Draw(420, 400);
  EXPECT_EQ(thumbGreen(), hovered);
}

// The notes are parsed and laid out once and drawn from that layout in later frames, until the
// width or the scale changes; the picture is the same either way.
TEST_F(LicensePageFrames, LaidOutOnceAndDrawnFromTheLayout) {
  // Starting at another width makes the next draw lay the notes out itself instead of reusing a
  // layout from an earlier test.
  Draw(540, 420);
  Draw(420, 400);  // laid out anew for this width
  const std::vector<uint32_t> fresh = pixels_;
  const LicenseNotes& notes = LicenseNotesFor(420, 1.0f);
  ASSERT_FALSE(notes.texts.empty());
  ASSERT_FALSE(notes.texts[0].empty());
  // Held here so that a new layout cannot take the old one's address.
  IDWriteTextLayout* const first = notes.texts[0][0].get();
  ASSERT_NE(first, nullptr);
  first->AddRef();
  Draw(420, 400);
  EXPECT_EQ(notes.texts[0][0].get(), first) << "the next frame draws from the same layout";
  EXPECT_TRUE(pixels_ == fresh) << "and draws the same picture";
  EXPECT_EQ(LicenseLinks.size(), 2u) << "the links stay published";

  Draw(420, 400, 1.5f);
  EXPECT_NE(LicenseNotesFor(420, 1.5f).texts[0][0].get(), first) << "laid out anew for a scale";
  Draw(540, 420);
  // At width 420 no box passes 388, so a box beyond that shows that the published items belong to
  // the wider layout.
  float right = 0;
  for (const LicenseItem& item : LicenseItems)
    for (const D2D1_RECT_F& box : item.boxes) right = std::max(right, box.right);
  EXPECT_GT(right, 420 - 32) << "and for a width";
  Draw(420, 400);
  EXPECT_TRUE(pixels_ == fresh) << "back at the first size, the first picture";
  first->Release();
}

}  // namespace
