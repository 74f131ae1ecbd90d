/*
 * Defines the shared drawing globals with their values before set-up.
 */
#include "render/canvas.h"

float DpiScale = 1.0f;
HDC SurfaceDC = nullptr;
HBITMAP SurfaceBitmap = nullptr;
HBITMAP SurfaceOldBitmap = nullptr;

ID2D1DCRenderTarget* FrameTarget = nullptr;
ID2D1RenderTarget* Canvas = nullptr;
DWORD FrameTick = 0;
