#include "app/factories.h"
#include "render/canvas.h"
#include "render/drawing.h"

namespace {

HRESULT EndDrawOf(ID2D1RenderTarget* target) { return target->EndDraw(); }

ID2D1DCRenderTarget* NewFrameTarget() {
  if (!D2DFactory) return nullptr;
  const D2D1_RENDER_TARGET_PROPERTIES properties = D2D1::RenderTargetProperties(
      D2D1_RENDER_TARGET_TYPE_DEFAULT,
      D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED));
  ID2D1DCRenderTarget* target = nullptr;
  if (FAILED(D2DFactory->CreateDCRenderTarget(&properties, &target))) return nullptr;
  return target;
}

}  // namespace

HRESULT (*EndFrameDraw)(ID2D1RenderTarget* target) = EndDrawOf;

bool CreateFrameTarget() {
  FrameTarget = NewFrameTarget();
  return FrameTarget != nullptr;
}

bool RecreateFrameTarget() {
  // The new target is made first: when that fails the old one stays, and the next frame that
  // finds it lost tries again.
  ID2D1DCRenderTarget* fresh = NewFrameTarget();
  if (!fresh) return false;
  // Releases the objects of the old target and makes those of the new one.
  CreateDrawingObjects(fresh);
  if (FrameTarget) FrameTarget->Release();
  FrameTarget = fresh;
  return true;
}
