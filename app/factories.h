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

// The imaging factory, of its second version where the system has one, else of the first; null
// when neither can be made. The caller owns the reference.
IWICImagingFactory* CreateWicFactory();

// CoCreateInstance, replaceable by tests.
extern HRESULT(STDAPICALLTYPE* CreateComInstance)(REFCLSID type, LPUNKNOWN outer, DWORD context,
                                                  REFIID iid, LPVOID* object);
