#include "app/factories.h"

ID2D1Factory* D2DFactory = nullptr;
IDWriteFactory* DWriteFactory = nullptr;
IWICImagingFactory* WicFactory = nullptr;

void CreateFactories() {
  D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory), nullptr,
                    reinterpret_cast<void**>(&D2DFactory));
  DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                      reinterpret_cast<IUnknown**>(&DWriteFactory));
  CoCreateInstance(CLSID_WICImagingFactory2, nullptr, CLSCTX_INPROC_SERVER,
                   IID_PPV_ARGS(&WicFactory));
}
