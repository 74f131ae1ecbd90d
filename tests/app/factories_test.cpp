/*
 * Checks how CreateWicFactory chooses an imaging factory when classes are absent, by swapping
 * CreateComInstance for substitutes that refuse some or all of them. The substitutes log each
 * class asked for in Requested, so a test can check the attempts and their order as well as the
 * result. The fixture starts COM and empties the log before each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/factories.h"

namespace {

std::vector<CLSID> Requested;

// A system without the second imaging factory, as Windows 7 without its platform update.
HRESULT STDAPICALLTYPE WithoutFactory2(REFCLSID type, LPUNKNOWN outer, DWORD context, REFIID iid,
                                       LPVOID* object) {
  Requested.push_back(type);
  if (IsEqualCLSID(type, CLSID_WICImagingFactory2)) {
    *object = nullptr;
    return REGDB_E_CLASSNOTREG;
  }
  // Other classes go to the real function, so the fallback yields a working factory that can
  // create a bitmap.
  return CoCreateInstance(type, outer, context, iid, object);
}

HRESULT STDAPICALLTYPE NoFactoryAtAll(REFCLSID type, LPUNKNOWN, DWORD, REFIID, LPVOID* object) {
  Requested.push_back(type);
  *object = nullptr;
  return REGDB_E_CLASSNOTREG;
}

class WicFactoryChoice : public testing::Test {
 protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    Requested.clear();
  }
  void TearDown() override {
    // The pointer outlives the test, so a substitute left in place would carry over into later
    // ones.
    CreateComInstance = CoCreateInstance;
    CoUninitialize();
  }
};

TEST_F(WicFactoryChoice, TheSecondVersionWhereTheSystemHasIt) {
  IWICImagingFactory* factory = CreateWicFactory();
  ASSERT_NE(factory, nullptr);
  factory->Release();
}

TEST_F(WicFactoryChoice, FallsBackToTheFirstVersion) {
  CreateComInstance = WithoutFactory2;
  IWICImagingFactory* factory = CreateWicFactory();
  ASSERT_NE(factory, nullptr) << "pictures still decode";
  ASSERT_EQ(Requested.size(), 2u);
  EXPECT_TRUE(IsEqualCLSID(Requested[0], CLSID_WICImagingFactory2));
  EXPECT_TRUE(IsEqualCLSID(Requested[1], CLSID_WICImagingFactory));
  IWICBitmap* bitmap = nullptr;
  EXPECT_TRUE(SUCCEEDED(factory->CreateBitmap(4, 4, GUID_WICPixelFormat32bppPBGRA,
                                              WICBitmapCacheOnLoad, &bitmap)));
  if (bitmap) bitmap->Release();
  factory->Release();
}

TEST_F(WicFactoryChoice, NullWhenNeitherExists) {
  CreateComInstance = NoFactoryAtAll;
  EXPECT_EQ(CreateWicFactory(), nullptr);
  // Both versions must have been tried before giving up.
  EXPECT_EQ(Requested.size(), 2u);
}

}  // namespace
