/*
 * Checks when a registered earlier location becomes the starting directory. StartingInstallDir
 * gets a default, the registered path and the folder probes, and returns either that path in
 * normalized spelling or the default. The folders are really created in a scratch directory, and
 * SetupConfig supplies the release's file list.
 */
#include "ui/previous_location.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "app/config.h"
#include "tests/support/test_paths.h"

namespace {

const std::wstring kDefault = L"D:\\沃澜网络\\Lirvox";

TEST(PreviousLocation, TakenOnlyWhenTheInstallButtonWouldAcceptIt) {
  const std::wstring scratch = ScratchDir();
  const std::wstring installed = scratch + L"\\Apps\\Lirvox";
  // Exists just as `installed` does, yet is refused for its length: 60 + 1 + 150 = 211 characters
  // come on top of the scratch path.
  const std::wstring deep = scratch + L"\\" + std::wstring(60, L'x');
  for (const std::wstring& dir : {installed, deep})
    ASSERT_EQ(SHCreateDirectoryExW(nullptr, dir.c_str(), nullptr), ERROR_SUCCESS);
  ASSERT_TRUE(WriteBytes(scratch + L"\\file", "not a folder"));
  // The release's longest entry decides how long a directory may be.
  SetupConfig = L"[发布]\r\nfiles=Lirvox.exe," + std::wstring(150, L'y') + L"\r\n";

  struct Case {
    std::wstring registered;
    std::wstring start;
  } cases[] = {
      {L"", kDefault},
      {installed, installed},
      // In the spelling the button gives it.
      {installed + L"\\", installed},
      {scratch + L"/Apps/./Lirvox/", installed},
      {scratch + L"\\Gone\\Lirvox", kDefault},
      {scratch + L"\\file", kDefault},
      {L"Q:\\Apps\\Lirvox", kDefault},
      {L"Apps\\Lirvox", kDefault},
      {scratch + L"\\Apps\\..\\Apps\\Lirvox", kDefault},
      {deep, kDefault},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.registered));
    EXPECT_EQ(StartingInstallDir(kDefault, c.registered, ExistingFolderProbes()), c.start);
  }
  EXPECT_FALSE(FolderExists(scratch + L"\\Gone")) << "looking creates nothing";
  SetupConfig.clear();
}

}  // namespace
