#include "render/license_notes.h"

#include "app/config.h"
#include "app/factories.h"
#include "render/drawing.h"
#include "render/license_markup.h"

namespace {

LicenseNotes Notes;

ComRef<IDWriteTextLayout> LayoutIn(const std::wstring& text, IDWriteTextFormat* format,
                                   float width, float height) {
  ComRef<IDWriteTextLayout> layout;
  if (format && DWriteFactory && !text.empty())
    DWriteFactory->CreateTextLayout(text.c_str(), static_cast<UINT32>(text.size()), format, width,
                                    height, layout.out());
  return layout;
}

void LayOut(const std::wstring& body, float width, float scale) {
  Notes = LicenseNotes{};
  Notes.body = body;
  Notes.width = width;
  Notes.scale = scale;
  ParseLicenseBody();
  Notes.yEnd = LayoutLicenseItems(LicenseItems, width, Notes.links);
  for (const LicenseItem& item : LicenseItems) {
    Notes.numbers.push_back(LayoutIn(item.number, Text13Spaced, 24, kLicenseLineHeight));
    std::vector<ComRef<IDWriteTextLayout>> texts;
    size_t box = 0;
    for (const LicenseRun& run : item.runs) {
      if (run.text.empty() || box >= item.boxes.size()) continue;
      const D2D1_RECT_F r = item.boxes[box++];
      // A box is exactly its run's measured width, and right - left can come out an ulp short
      // of it, which makes the text engine wrap the run's last character. The text gets 1 DIP
      // of slack; the box itself stays as measured.
      texts.push_back(LayoutIn(run.text, run.style == 1 ? Text13BoldSpaced : Text13Spaced,
                               r.right + 1 - r.left, r.bottom - r.top));
    }
    Notes.texts.push_back(std::move(texts));
  }
}

}  // namespace

const LicenseNotes& LicenseNotesFor(float width, float scale) {
  const std::wstring body = ConfigGet(L"文案", L"license_body", L"");
  if (body != Notes.body || width != Notes.width || scale != Notes.scale)
    LayOut(body, width, scale);
  return Notes;
}
