// Where everything is drawn: the off-screen surface of the window, the render target bound to
// it, and Canvas, the target of every drawing function.
#pragma once

#include <d2d1.h>
#include <windows.h>

// Display scale: effective DPI at start-up / 96, at least 1.
extern float DpiScale;

// The drawing surface: memory DC, its DIB section and the bitmap the DIB displaced.
// Released by the entry point after the message loop.
extern HDC SurfaceDC;
extern HBITMAP SurfaceBitmap;
extern HBITMAP SurfaceOldBitmap;

// The window's DC render target (B8G8R8A8, premultiplied), bound to SurfaceDC for every frame.
extern ID2D1DCRenderTarget* FrameTarget;
// The target every drawing function draws into: FrameTarget for the window, a bitmap render
// target for off-screen renderings. All device objects of render/drawing.h belong to it.
extern ID2D1RenderTarget* Canvas;
// GetTickCount() at the start of the frame; every animation of the frame reads this one value.
extern DWORD FrameTick;

// Ends the drawing of a frame on a target (its EndDraw), replaceable by tests.
extern HRESULT (*EndFrameDraw)(ID2D1RenderTarget* target);

// Creates FrameTarget (B8G8R8A8, premultiplied alpha); false without the factory or on failure.
bool CreateFrameTarget();

// Replaces FrameTarget with a new one and every object drawn with (brush, layers, pictures,
// cached bitmaps) with new ones of the new target, which becomes the Canvas: after the device is
// lost (EndDraw's D2DERR_RECREATE_TARGET) and wherever the target must be made anew. False, with
// everything left as it was, when no new target can be made.
bool RecreateFrameTarget();
