#include "app/system_library.h"

#include <gtest/gtest.h>

#include <bcrypt.h>

#include <cwchar>
#include <string>

namespace {

std::wstring SystemFolder() {
  wchar_t folder[MAX_PATH] = {};
  GetSystemDirectoryW(folder, MAX_PATH);
  return folder;
}

std::wstring ModulePath(HMODULE module) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(module, path, MAX_PATH);
  return path;
}

// The graphics DLLs take the same road (the factories' tests load them). They are left out here:
// this program never draws, and once, as the first program of a suite run, it stayed up after
// passing with Wine's Direct2D and 3D stack loaded.
TEST(SystemLibrary, LoadsFromTheSystemFolder) {
  for (const wchar_t* name : {L"bcrypt.dll", L"winhttp.dll"}) {
    HMODULE module = LoadSystemLibrary(name);
    ASSERT_NE(module, nullptr) << static_cast<int>(GetLastError());
    const std::wstring expected = SystemFolder() + L"\\" + name;
    EXPECT_EQ(CompareStringOrdinal(ModulePath(module).c_str(), -1, expected.c_str(), -1, TRUE),
              CSTR_EQUAL);
  }
}

TEST(SystemLibrary, FunctionsOfTheDeclaredTypeOrNull) {
  auto open = ZV_SYSTEM_FUNCTION(L"bcrypt.dll", BCryptOpenAlgorithmProvider);
  ASSERT_NE(open, nullptr);
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  EXPECT_GE(open(&algorithm, BCRYPT_AES_ALGORITHM, nullptr, 0), 0);
  auto close = ZV_SYSTEM_FUNCTION(L"bcrypt.dll", BCryptCloseAlgorithmProvider);
  ASSERT_NE(close, nullptr);
  close(algorithm, 0);

  EXPECT_EQ(SystemProc(L"bcrypt.dll", "NoSuchFunction"), nullptr);
  EXPECT_EQ(SystemProc(L"zv-no-such-library.dll", "DllMain"), nullptr);
  EXPECT_EQ(LoadSystemLibrary(L"zv-no-such-library.dll"), nullptr);
}

TEST(SystemLibrary, FullPathWhereTheSearchFlagsAreUnknown) {
  struct Case {
    const wchar_t* folder;
    const wchar_t* name;
    const wchar_t* path;
  } cases[] = {
      {L"C:\\Windows\\system32", L"d2d1.dll", L"C:\\Windows\\system32\\d2d1.dll"},
      {L"C:\\Windows\\system32\\", L"d2d1.dll", L"C:\\Windows\\system32\\d2d1.dll"},
      {L"", L"d2d1.dll", L"d2d1.dll"},
  };
  for (const Case& c : cases) EXPECT_EQ(SystemLibraryPath(c.folder, c.name), c.path);
}

}  // namespace
