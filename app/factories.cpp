#include "app/factories.h"

#include <initializer_list>

#include "app/system_library.h"

ID2D1Factory* D2DFactory = nullptr;
IDWriteFactory* DWriteFactory = nullptr;
IWICImagingFactory* WicFactory = nullptr;

HRESULT(STDAPICALLTYPE* CreateComInstance)(REFCLSID, LPUNKNOWN, DWORD, REFIID,
                                           LPVOID*) = CoCreateInstance;

IWICImagingFactory* CreateWicFactory() {
  // The second version of the factory exists only from Windows 8 (or 7 with its platform
  // update); the first one has every method the pictures need.
  for (const CLSID& type : {CLSID_WICImagingFactory2, CLSID_WICImagingFactory}) {
    IWICImagingFactory* factory = nullptr;
    if (SUCCEEDED(CreateComInstance(type, nullptr, CLSCTX_INPROC_SERVER,
                                    __uuidof(IWICImagingFactory),
                                    reinterpret_cast<void**>(&factory))) &&
        factory)
      return factory;
  }
  return nullptr;
}

void CreateFactories() {
  // The C++ overloads of D2D1CreateFactory hide the type of the DLL's own function.
  using CreateD2DFn = HRESULT(WINAPI*)(D2D1_FACTORY_TYPE, REFIID, const D2D1_FACTORY_OPTIONS*,
                                       void**);
  if (auto create = SystemFunction<CreateD2DFn>(L"d2d1.dll", "D2D1CreateFactory"))
    create(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory), nullptr,
           reinterpret_cast<void**>(&D2DFactory));
  if (auto create = ZV_SYSTEM_FUNCTION(L"dwrite.dll", DWriteCreateFactory))
    create(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
           reinterpret_cast<IUnknown**>(&DWriteFactory));
  // COM activation loads the imaging DLL by the full path registered for its class.
  WicFactory = CreateWicFactory();
}
