/*
 * Unequal lengths settle the answer at once; otherwise CompareStringOrdinal decides, independent
 * of the user's locale.
 */
#include "uninstall/path_compare.h"

#include <windows.h>

bool SameIgnoringCase(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}
