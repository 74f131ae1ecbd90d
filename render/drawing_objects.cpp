/*
 * Creates and releases the brush, layers, pictures and text formats that drawing code reaches
 * through globals. Those tied to a render target are dropped and rebuilt whenever a target becomes
 * the Canvas, while the text formats come from a table and outlive the change. Canvas has to be
 * set before the pictures are loaded, because the loader uploads to whatever it points at. One
 * failed object does not stop the rest, so a global may stay null.
 */
#include "app/factories.h"
#include "render/canvas.h"
#include "render/com_ref.h"
#include "render/drawing.h"
#include "render/gradient_button.h"

ID2D1SolidColorBrush* SharedBrush = nullptr;
ID2D1Layer* FrameClipLayer = nullptr;
ID2D1Layer* EffectLayer = nullptr;
ID2D1Bitmap* WelcomeImage = nullptr;
ID2D1Bitmap* SlideImages[2] = {};

IDWriteTextFormat* Text30BoldCentered = nullptr;
IDWriteTextFormat* Text24BoldCentered = nullptr;
IDWriteTextFormat* Text22Centered = nullptr;
IDWriteTextFormat* Text20SemiboldCentered = nullptr;
IDWriteTextFormat* Text17SemiboldCentered = nullptr;
IDWriteTextFormat* Text16Semibold = nullptr;
IDWriteTextFormat* Text16MediumCentered = nullptr;
IDWriteTextFormat* Text15BoldCentered = nullptr;
IDWriteTextFormat* Text14MediumCentered = nullptr;
IDWriteTextFormat* Text13 = nullptr;
IDWriteTextFormat* Text13Centered = nullptr;
IDWriteTextFormat* Text13Bold = nullptr;
IDWriteTextFormat* Text13Spaced = nullptr;
IDWriteTextFormat* Text13BoldSpaced = nullptr;
IDWriteTextFormat* Text12 = nullptr;
IDWriteTextFormat* Text12Centered = nullptr;
IDWriteTextFormat* Text11BoldCentered = nullptr;

namespace {

enum Layout { kLeading, kCentred, kSpaced };

// Holds the address of the global, so that one loop can both test and fill it.
struct FormatEntry {
  IDWriteTextFormat** format;
  float size;
  int weight;
  Layout layout;
};

const FormatEntry kFormats[] = {
    {&Text30BoldCentered, 30, 700, kCentred},    {&Text24BoldCentered, 24, 700, kCentred},
    {&Text22Centered, 22, 400, kCentred},        {&Text20SemiboldCentered, 20, 600, kCentred},
    {&Text17SemiboldCentered, 17, 600, kCentred}, {&Text16Semibold, 16, 600, kLeading},
    {&Text16MediumCentered, 16, 500, kCentred},  {&Text15BoldCentered, 15, 700, kCentred},
    {&Text14MediumCentered, 14, 500, kCentred},  {&Text13, 13, 400, kLeading},
    {&Text13Centered, 13, 400, kCentred},        {&Text13Bold, 13, 700, kLeading},
    {&Text13Spaced, 13, 400, kSpaced},           {&Text13BoldSpaced, 13, 700, kSpaced},
    {&Text12, 12, 400, kLeading},                {&Text12Centered, 12, 400, kCentred},
    {&Text11BoldCentered, 11, 700, kCentred},
};

// Text formats are device independent: made once, kept for the process.
void CreateTextFormats() {
  if (!DWriteFactory) return;
  for (const FormatEntry& entry : kFormats) {
    // A later call skips the formats already made and tries again only those that failed.
    if (*entry.format) continue;
    IDWriteTextFormat* format = nullptr;
    if (FAILED(DWriteFactory->CreateTextFormat(
            L"Microsoft YaHei", nullptr, static_cast<DWRITE_FONT_WEIGHT>(entry.weight),
            DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL, entry.size, L"zh-cn", &format)))
      continue;
    // kLeading has no branch: it keeps DirectWrite's defaults, leading and top aligned.
    if (entry.layout == kCentred) {
      format->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_CENTER);
      format->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_CENTER);
    } else if (entry.layout == kSpaced) {
      format->SetLineSpacing(DWRITE_LINE_SPACING_METHOD_UNIFORM, 22, 17);
    }
    *entry.format = format;
  }
}

template <typename T>
void ReleaseAndClear(T** p) {
  if (*p) (*p)->Release();
  *p = nullptr;
}

// Leaves every global here null, so a second call in a row releases nothing twice.
void ReleaseDeviceObjects() {
  ReleaseButtonShadowCache();
  ReleaseAndClear(&SharedBrush);
  ReleaseAndClear(&FrameClipLayer);
  ReleaseAndClear(&EffectLayer);
  // The slides may share the welcome picture or each other: release each object once.
  ID2D1Bitmap* owned[3] = {WelcomeImage, SlideImages[0], SlideImages[1]};
  for (int i = 0; i < 3; ++i) {
    bool earlier = false;
    // If both slides fell back to the welcome picture, owned holds one pointer three times and
    // only i = 0 releases it.
    for (int j = 0; j < i; ++j) earlier = earlier || owned[j] == owned[i];
    if (owned[i] && !earlier) owned[i]->Release();
  }
  WelcomeImage = SlideImages[0] = SlideImages[1] = nullptr;
}

}  // namespace

// The old objects go first, while the globals still point at them. A null target therefore still
// releases everything and leaves Canvas null.
bool CreateDrawingObjects(ID2D1RenderTarget* target) {
  ReleaseDeviceObjects();
  Canvas = target;
  if (!target) return false;
  target->CreateSolidColorBrush(D2D1::ColorF(0.2f, 0.2f, 0.2f, 1.0f), &SharedBrush);
  target->CreateLayer(nullptr, &FrameClipLayer);
  target->CreateLayer(nullptr, &EffectLayer);
  CreateTextFormats();
  WelcomeImage = LoadPngResource(102);
  SlideImages[0] = LoadPngResource(103);
  // The fallback copies the pointer without taking a reference, which is why the release above
  // looks for duplicates. If 103 and 104 both fail, each slide shows the welcome picture, or is
  // null if that failed too.
  if (!SlideImages[0]) SlideImages[0] = WelcomeImage;
  SlideImages[1] = LoadPngResource(104);
  if (!SlideImages[1]) SlideImages[1] = SlideImages[0];
  return true;
}

// Returns a bitmap the caller must release, usable only with the Canvas it was made on.
ID2D1Bitmap* LoadPngResource(WORD id) {
  if (!Canvas || !WicFactory) return nullptr;
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), RT_RCDATA);
  HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
  DWORD size = found ? SizeofResource(nullptr, found) : 0;
  // Resource memory belongs to the loaded module and is not freed here. The WIC stream reads it in
  // place.
  BYTE* bytes = loaded ? static_cast<BYTE*>(LockResource(loaded)) : nullptr;
  if (!bytes || size == 0) return nullptr;

  ComRef<IWICStream> stream;
  ComRef<IWICBitmapDecoder> decoder;
  ComRef<IWICBitmapFrameDecode> frame;
  ComRef<IWICFormatConverter> converter;
  // Each step needs the object made by the one before, so the chain stops at the first failure and
  // the ComRefs release what exists. The conversion to premultiplied BGRA gives Direct2D a format
  // it accepts, whatever the PNG's own.
  if (FAILED(WicFactory->CreateStream(stream.out())) ||
      FAILED(stream->InitializeFromMemory(bytes, size)) ||
      FAILED(WicFactory->CreateDecoderFromStream(stream.get(), nullptr,
                                                 WICDecodeMetadataCacheOnDemand, decoder.out())) ||
      FAILED(decoder->GetFrame(0, frame.out())) ||
      FAILED(WicFactory->CreateFormatConverter(converter.out())) ||
      FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA,
                                   WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeMedianCut)))
    return nullptr;
  ID2D1Bitmap* bitmap = nullptr;
  // Copies the pixels into the bitmap, so the WIC objects may go when the function returns.
  if (FAILED(Canvas->CreateBitmapFromWicBitmap(converter.get(), nullptr, &bitmap))) return nullptr;
  return bitmap;
}
