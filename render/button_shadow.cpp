// The soft shadow strip under a button: a rounded-rectangle mask blurred in software, faded at
// both ends, cut to the 16 rows around the button's bottom edge. Costly, so the last one is kept.
#include <algorithm>

#include "render/canvas.h"
#include "render/drawing.h"
#include "render/gradient_button.h"

namespace {

// Owned by this cache: a caller must not release the bitmap, nor keep it past a call with other
// sizes or a change of Canvas.
ID2D1Bitmap* CachedStrip = nullptr;
float CachedWidth = 0, CachedHeight = 0, CachedRadius = 0;

// Only the corner squares get the circle test. Any other point counts as inside, so the caller has
// to check the outer bounds itself.
bool InsideRoundedRect(float x, float y, int w, int h, int r) {
  auto within = [r](float px, float py, float cx, float cy) {
    return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= static_cast<float>(r) * r;
  };
  if (x < r && y < r) return within(x, y, r, r);
  if (x > w - r && y < r) return within(x, y, w - r, r);
  if (x < r && y > h - r) return within(x, y, r, h - r);
  if (x > w - r && y > h - r) return within(x, y, w - r, h - r);
  return true;
}

// Nine-tap box filter along rows, then along columns, edges clamped.
void BlurPass(std::vector<int>& mask, std::vector<int>& scratch, int cols, int rows) {
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      int sum = 0;
      // Clamping keeps nine taps at the borders, so the divisor holds: at j = 0, five of them read
      // column 0.
      for (int k = -4; k <= 4; ++k) sum += mask[i * cols + std::clamp(j + k, 0, cols - 1)];
      scratch[i * cols + j] = sum / 9;
    }
  // Reads scratch and writes back into mask, which leaves the result where the next pass expects
  // its input.
  for (int j = 0; j < cols; ++j)
    for (int i = 0; i < rows; ++i) {
      int sum = 0;
      for (int k = -4; k <= 4; ++k) sum += scratch[std::clamp(i + k, 0, rows - 1) * cols + j];
      mask[i * cols + j] = sum / 9;
    }
}

}  // namespace

std::vector<uint8_t> ButtonShadowStrip(float width, float height, float radius) {
  const int wp = static_cast<int>(width + 0.5f), hp = static_cast<int>(height + 0.5f);
  const int r = static_cast<int>(radius + 0.5f);
  // Room for the blur to spread: 8 columns on each side and 12 rows below. Nothing is added above,
  // as only the bottom edge is kept.
  const int cols = wp + 16, rows = hp + 12;
  std::vector<int> mask(static_cast<size_t>(rows) * cols, 0), scratch(mask.size());
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      const float x = j + 0.5f - 8, y = i + 0.5f;
      if (x >= 0 && x <= wp && y >= 0 && y <= hp && InsideRoundedRect(x, y, wp, hp, r))
        mask[i * cols + j] = 255;
    }
  // Three box passes come close to a Gaussian; each reaches 4 pixels, together the 12 rows added
  // below.
  for (int pass = 0; pass < 3; ++pass) BlurPass(mask, scratch, cols, rows);
  for (int j = 0; j < cols; ++j) {
    const float x = j + 0.5f;
    float f = 1;
    // Here x counts strip columns, with the button starting at 8. The left fade runs from 0 at x =
    // 8 to 1 at x = 20, the right one mirrors it, and the clamp blanks the outer margins.
    if (x < 20)
      f = (x - 8) / 12;
    else if (x > wp + 8 - 12)
      f = (wp + 8 - x) / 12;
    f = std::clamp(f, 0.0f, 1.0f);
    // Smoothstep, so the fade has no visible kink at either end. With the factor 0.7 a full 255
    // ends as 178.
    const float s = f * f * (3 - 2 * f);
    for (int i = 0; i < rows; ++i)
      mask[i * cols + j] = static_cast<int>(mask[i * cols + j] * s * 0.7f);
  }
  std::vector<uint8_t> strip(static_cast<size_t>(16) * cols, 0);
  for (int k = 0; k < 16; ++k) {
    // Strip row 4 is the first one below the button: with hp = 40 the strip covers mask rows 36 to
    // 51. A button under 4 pixels high leaves its top strip rows at 0.
    const int row = hp - 4 + k;
    if (row < 0 || row >= rows) continue;
    for (int j = 0; j < cols; ++j) strip[k * cols + j] = static_cast<uint8_t>(mask[row * cols + j]);
  }
  return strip;
}

ID2D1Bitmap* ButtonShadowBitmap(float width, float height, float radius) {
  if (CachedStrip && width == CachedWidth && height == CachedHeight && radius == CachedRadius)
    return CachedStrip;
  // Dropped before anything can fail, so a failure leaves the cache empty and the next call tries
  // again.
  ReleaseButtonShadowCache();
  if (!Canvas) return nullptr;
  const std::vector<uint8_t> alpha = ButtonShadowStrip(width, height, radius);
  const UINT32 cols = static_cast<UINT32>(alpha.size() / 16);
  // Black with alpha: premultiplied, colour channels stay 0.
  std::vector<uint32_t> pixels(alpha.size());
  for (size_t i = 0; i < alpha.size(); ++i) pixels[i] = static_cast<uint32_t>(alpha[i]) << 24;
  const D2D1_BITMAP_PROPERTIES properties = D2D1::BitmapProperties(
      D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96, 96);
  ID2D1Bitmap* bitmap = nullptr;
  if (FAILED(Canvas->CreateBitmap(D2D1::SizeU(cols, 16), pixels.data(), cols * 4, properties,
                                  &bitmap)))
    return nullptr;
  CachedStrip = bitmap;
  CachedWidth = width;
  CachedHeight = height;
  CachedRadius = radius;
  return CachedStrip;
}

// Has to run before Canvas moves to another target, since the bitmap belongs to the one that made
// it. The stored sizes may stay, because a null strip never matches.
void ReleaseButtonShadowCache() {
  if (CachedStrip) CachedStrip->Release();
  CachedStrip = nullptr;
}
