// Frames drawn into a WIC bitmap the size of the window's surface, for pictures and pixel checks.
#pragma once

#include <d2d1.h>
#include <wincodec.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// COM and the three graphics factories, once per process.
void StartGraphics();

struct OffscreenFrame {
  IWICBitmap* bitmap = nullptr;
  ID2D1RenderTarget* target = nullptr;
  UINT width = 0, height = 0;
};

// Sets DpiScale and the content size, makes a surface of the window's pixel size for it and the
// drawing objects of its target. False when the bitmap or its render target cannot be made.
bool OpenOffscreen(float contentWidth, float contentHeight, float scale, OffscreenFrame* frame);
void CloseOffscreen(OffscreenFrame* frame);

// The surface's pixels, premultiplied B, G, R, A bytes as 0xAARRGGBB, row-major.
std::vector<uint32_t> ReadPixels(const OffscreenFrame& frame);

// The surface as a PNG file.
bool SavePng(const OffscreenFrame& frame, const std::wstring& path);

inline int AlphaOf(uint32_t p) { return p >> 24; }
inline int RedOf(uint32_t p) { return (p >> 16) & 0xFF; }
inline int GreenOf(uint32_t p) { return (p >> 8) & 0xFF; }
inline int BlueOf(uint32_t p) { return p & 0xFF; }

// Whether this Direct2D clips to a pushed layer's content bounds (Wine 8 draws through layers as
// if none were pushed); pixel checks of clipping and fading need it.
bool LayersClip();

// Whether gradient stops with alpha below 1 blend over what is drawn (Wine 8 takes their straight
// colours as premultiplied, so a transparent stop adds its colour); the glows depend on it.
bool GradientsBlendTranslucentStops();

// The pixel under content point (x, y) of a surface drawn at `scale`.
inline uint32_t PixelAt(const std::vector<uint32_t>& pixels, const OffscreenFrame& frame,
                        float x, float y, float scale) {
  const int px = static_cast<int>(10 + x * scale), py = static_cast<int>(10 + y * scale);
  return pixels[static_cast<size_t>(py) * frame.width + px];
}
