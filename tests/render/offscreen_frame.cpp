/*
 * Gives tests a stand-alone drawing surface: a WIC bitmap with a Direct2D target on it, to which
 * the program's global drawing objects are bound. Open a frame, draw through Canvas, end the draw,
 * then read or save the pixels and close the frame. Scale, content size and Canvas are shared
 * globals, so the frame opened last is the one being drawn to. The two probes at the end open
 * frames of their own and therefore replace that state.
 */
#include "tests/render/offscreen_frame.h"

#include "app/factories.h"
#include "app/ui_state.h"
#include "render/canvas.h"
#include "render/com_ref.h"
#include "render/drawing.h"
#include "ui/frame.h"

void StartGraphics() {
  static bool started = false;
  if (started) return;
  // Set before the work, so a failed start is not retried; OpenOffscreen then finds a factory
  // missing and returns false.
  started = true;
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  CreateFactories();
}

bool OpenOffscreen(float contentWidth, float contentHeight, float scale, OffscreenFrame* frame) {
  StartGraphics();
  // Releases what the frame held, so one frame can be reopened at another size. Its pointers must
  // be null or valid on entry.
  CloseOffscreen(frame);
  DpiScale = scale;
  ContentWidth = contentWidth;
  ContentHeight = contentHeight;
  frame->width = static_cast<UINT>(SurfacePixels(contentWidth, scale));
  frame->height = static_cast<UINT>(SurfacePixels(contentHeight, scale));
  if (!WicFactory || !D2DFactory) return false;
  if (FAILED(WicFactory->CreateBitmap(frame->width, frame->height, GUID_WICPixelFormat32bppPBGRA,
                                      WICBitmapCacheOnLoad, &frame->bitmap)))
    return false;
  // 96 DPI: one target unit is one surface pixel, as on the window's DC target.
  const D2D1_RENDER_TARGET_PROPERTIES properties = D2D1::RenderTargetProperties(
      D2D1_RENDER_TARGET_TYPE_DEFAULT,
      D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96, 96);
  if (FAILED(D2DFactory->CreateWicBitmapRenderTarget(frame->bitmap, properties, &frame->target)))
    return false;
  return CreateDrawingObjects(frame->target);
}

void CloseOffscreen(OffscreenFrame* frame) {
  // The drawing objects go before the target they were made from. If another frame has been opened
  // since, Canvas points there and its objects are left alone.
  if (frame->target && Canvas == frame->target) CreateDrawingObjects(nullptr);
  if (frame->target) frame->target->Release();
  if (frame->bitmap) frame->bitmap->Release();
  frame->target = nullptr;
  frame->bitmap = nullptr;
}

std::vector<uint32_t> ReadPixels(const OffscreenFrame& frame) {
  std::vector<uint32_t> pixels(static_cast<size_t>(frame.width) * frame.height);
  WICRect all = {0, 0, static_cast<INT>(frame.width), static_cast<INT>(frame.height)};
  // Rows are packed, four bytes a pixel. A closed frame or a failed copy gives an empty vector,
  // which callers must check before indexing.
  if (!frame.bitmap ||
      FAILED(frame.bitmap->CopyPixels(&all, frame.width * 4,
                                      static_cast<UINT>(pixels.size() * 4),
                                      reinterpret_cast<BYTE*>(pixels.data()))))
    pixels.clear();
  return pixels;
}

bool SavePng(const OffscreenFrame& frame, const std::wstring& path) {
  if (!frame.bitmap || !WicFactory) return false;
  ComRef<IWICStream> stream;
  ComRef<IWICBitmapEncoder> encoder;
  ComRef<IWICBitmapFrameEncode> page;
  // SetPixelFormat takes this by pointer and may change it to a format the encoder supports, so it
  // cannot be the constant itself.
  WICPixelFormatGUID format = GUID_WICPixelFormat32bppPBGRA;
  // The chain stops at the first failure. The page must be committed before the encoder, which
  // finishes the file.
  bool ok = SUCCEEDED(WicFactory->CreateStream(stream.out())) &&
            SUCCEEDED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) &&
            SUCCEEDED(WicFactory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.out())) &&
            SUCCEEDED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)) &&
            SUCCEEDED(encoder->CreateNewFrame(page.out(), nullptr)) &&
            SUCCEEDED(page->Initialize(nullptr)) &&
            SUCCEEDED(page->SetSize(frame.width, frame.height)) &&
            SUCCEEDED(page->SetPixelFormat(&format)) &&
            SUCCEEDED(page->WriteSource(frame.bitmap, nullptr)) && SUCCEEDED(page->Commit()) &&
            SUCCEEDED(encoder->Commit());
  return ok;
}

bool LayersClip() {
  OffscreenFrame probe;
  if (!OpenOffscreen(20, 20, 1, &probe)) return false;
  Canvas->BeginDraw();
  Canvas->Clear(D2D1::ColorF(0, 0, 0, 0));
  Canvas->PushLayer(D2D1::LayerParameters(D2D1::RectF(0, 0, 5, 5)), EffectLayer);
  SharedBrush->SetColor(D2D1::ColorF(1, 0, 0, 1));
  Canvas->FillRectangle(D2D1::RectF(0, 0, 40, 40), SharedBrush);
  Canvas->PopLayer();
  Canvas->EndDraw();
  const std::vector<uint32_t> pixels = ReadPixels(probe);
  // The fill reaches 40 but the layer ends at 5, so pixel (30, 30) stays transparent only if the
  // layer clips.
  const bool clipped = !pixels.empty() && AlphaOf(pixels[30 * probe.width + 30]) == 0;
  CloseOffscreen(&probe);
  return clipped;
}

bool GradientsBlendTranslucentStops() {
  OffscreenFrame probe;
  if (!OpenOffscreen(20, 20, 1, &probe)) return false;
  // Both stops are fully transparent green over opaque red. Proper blending leaves green at 0;
  // colours taken as premultiplied would add it.
  const D2D1_GRADIENT_STOP stops[2] = {{0, D2D1::ColorF(0, 1, 0, 0)}, {1, D2D1::ColorF(0, 1, 0, 0)}};
  ComRef<ID2D1LinearGradientBrush> clear(
      CreateLinearGradient(stops, 2, D2D1::Point2F(0, 0), D2D1::Point2F(40, 0)));
  Canvas->BeginDraw();
  Canvas->Clear(D2D1::ColorF(1, 0, 0, 1));
  if (clear) Canvas->FillRectangle(D2D1::RectF(0, 0, 40, 40), clear.get());
  Canvas->EndDraw();
  const std::vector<uint32_t> pixels = ReadPixels(probe);
  const bool blends = clear && !pixels.empty() && GreenOf(pixels[20 * probe.width + 20]) == 0;
  // Leaves scale 1 and a content size of 20 x 20 in the globals, so run a probe before opening the
  // frame to be tested.
  CloseOffscreen(&probe);
  return blends;
}
