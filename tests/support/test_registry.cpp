/*
 * Points this process's HKEY_CURRENT_USER at a key named after the running test, and undoes it. A
 * test calls RedirectCurrentUser first and hands the returned key to RestoreCurrentUser, which
 * closes it.
 */
#include "tests/support/test_registry.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_paths.h"

namespace {

std::wstring ScratchKey() {
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  return L"Software\\ZvTest\\" + Widen(std::string(info->test_suite_name()) + "." + info->name());
}

}  // namespace

HKEY RedirectCurrentUser() {
  const std::wstring root = ScratchKey();
  // Values left by an earlier run of the same test would otherwise show through.
  RegDeleteTreeW(HKEY_CURRENT_USER, root.c_str());
  HKEY redirected = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, root.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &redirected, nullptr) != ERROR_SUCCESS)
    return nullptr;
  if (RegOverridePredefKey(HKEY_CURRENT_USER, redirected) != ERROR_SUCCESS) {
    RegCloseKey(redirected);
    return nullptr;
  }
  return redirected;
}

void RestoreCurrentUser(HKEY redirected) {
  // Has to come first: the deletions below name paths under the real HKEY_CURRENT_USER.
  RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  if (redirected) RegCloseKey(redirected);
  RegDeleteTreeW(HKEY_CURRENT_USER, ScratchKey().c_str());
  RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\ZvTest");  // only once no case uses it
}
