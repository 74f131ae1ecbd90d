// The tree of tests/support/uia_read.h read from a process of its own, as a screen reader reads it.
// Usage: uia_reader WINDOW OUTPUT-FILE, WINDOW a handle in decimal or the title of a setup window.
// Exit code 0 when the window's node was found.
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cwchar>

#include "tests/support/uia_read.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  HWND window = iswdigit(argv[1][0]) ? reinterpret_cast<HWND>(static_cast<INT_PTR>(wcstoll(argv[1], nullptr, 10)))
                                     : FindWindowW(L"ZvSetupWnd", argv[1]);
  HRESULT found = E_FAIL;
  const std::string out = ReadUiaTree(window, &found);
  if (FAILED(found)) {
    fwprintf(stderr, L"no node for window %p: 0x%08lx\n", static_cast<void*>(window), found);
    return 1;
  }
  FILE* file = _wfopen(argv[2], L"wb");
  if (!file) return 4;
  fwrite(out.data(), 1, out.size(), file);
  fclose(file);
  return 0;
}
