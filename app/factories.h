// The graphics factories, created once at start-up and kept for the life of the process.
#pragma once

#include <d2d1.h>
#include <dwrite.h>
#include <wincodec.h>

extern ID2D1Factory* D2DFactory;
extern IDWriteFactory* DWriteFactory;
extern IWICImagingFactory* WicFactory;

// Creates the three factories; a factory that cannot be made stays null.
void CreateFactories();
