// The install job's failures, run on a test program that carries no uninstaller resource.
#include "install/install_job.h"

#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "app/config.h"
#include "app/install_state.h"
#include "install/install_options.h"
#include "install/registration.h"
#include "install/shortcuts.h"
#include "payload/release_manifest.h"
#include "tests/support/machine_pace.h"
#include "tests/support/test_paths.h"
#include "tests/support/test_registry.h"

namespace {

// The buffer starts zeroed, so a failed lookup gives an empty string.
std::wstring UserFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}

// Builds a complete release of 18 files in a scratch folder, with a configuration that lists them,
// so each test breaks just one thing. The files are 100 to 117 bytes long, and file0.bin also
// serves as the main program.
struct InstallJobFixture : testing::Test {
  void SetUp() override {
    InstallDir = ScratchDir() + L"\\安装 目录";
    CreateDirectoryW(InstallDir.c_str(), nullptr);
    std::wstring list;
    for (int i = 0; i < 18; ++i) {
      std::wstring name = L"file" + std::to_wstring(i) + L".bin";
      WriteBytes(InstallDir + L"\\" + name, std::string(100 + i, 'q'));
      list += (i ? L"," : L"") + name;
    }
    SetupConfig = L"\uFEFF[基本信息]\r\nname=JobTest\r\n[快捷方式]\r\ndesktop_name=ZvJobTest\r\n"
                  L"start_menu=ZvJobTest\r\n[发布]\r\nfiles=" + list + L"\r\nmain_exe=file0.bin\r\n";
    InstallError.clear();
  }
  // SetupConfig is global and would otherwise carry this release's list into the next test.
  void TearDown() override { SetupConfig.clear(); }
};

TEST_F(InstallJobFixture, ReleaseFileRemovedBeforeTheJob) {
  DeleteFileW((InstallDir + L"\\file7.bin").c_str());
  EXPECT_FALSE(RunInstallSteps());
  EXPECT_EQ(InstallError, L"安装包载荷缺失：file7.bin");
}

// The manifest check takes the sizes from the disk and the verification compares against them.
// file3.bin shrinks from 103 bytes to 7 in between, which only the verification can notice.
TEST_F(InstallJobFixture, VerificationSeesChangesSinceTheManifestCheck) {
  ASSERT_TRUE(CheckReleaseManifest()) << InstallError;
  WriteBytes(InstallDir + L"\\file3.bin", "shorter");
  EXPECT_FALSE(VerifyReleaseFiles());
  EXPECT_EQ(InstallError, L"安装后文件大小不一致：file3.bin");

  // Checking again takes the 7 bytes as the expected size, so file5.bin is the only mismatch left.
  ASSERT_TRUE(CheckReleaseManifest());
  DeleteFileW((InstallDir + L"\\file5.bin").c_str());
  CreateDirectoryW((InstallDir + L"\\file5.bin").c_str(), nullptr);  // a folder is no file
  EXPECT_FALSE(VerifyReleaseFiles());
  EXPECT_EQ(InstallError, L"安装后文件缺失：file5.bin");
}

TEST_F(InstallJobFixture, NoUninstallerResourceStopsBeforeRegistrationAndShortcuts) {
  // Everything a later step would need is there: COM for the shortcut objects, both options.
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  CreateDesktopShortcut = true;
  InstallVst3 = true;
  const std::wstring desktopLink = DesktopLinkPath(UserFolder(CSIDL_DESKTOPDIRECTORY));
  const StartMenuLinks links = StartMenuLinksIn(UserFolder(CSIDL_PROGRAMS));
  // Links left by an earlier run would make the absence checks below fail.
  DeleteFileW(desktopLink.c_str());
  RemoveTree(links.folder);
  HKEY redirected = RedirectCurrentUser();
  ASSERT_NE(redirected, nullptr);

  EXPECT_FALSE(RunInstallSteps());
  EXPECT_EQ(InstallError, L"安装包缺少卸载程序。");
  EXPECT_FALSE(FileExists(InstallDir + L"\\uninstall.exe"));
  HKEY key;
  // The open is expected to fail, so there is no key handle to close.
  EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, UninstallKeyPath, 0, KEY_READ, &key), ERROR_SUCCESS);
  RestoreCurrentUser(redirected);
  EXPECT_FALSE(FileExists(desktopLink)) << Narrow(desktopLink);
  EXPECT_FALSE(FolderExists(links.folder)) << Narrow(links.folder);

  // The checks above do not end the test when they fail, so links made by mistake are still
  // removed here.
  DeleteFileW(desktopLink.c_str());
  RemoveTree(links.folder);
  CoUninitialize();
}

// The flags start as they stand while a job runs. A failure must set InstallFailed, leave
// InstallDone false and return InstallStarted to 0.
TEST_F(InstallJobFixture, ThreadReportsFailureAndReleasesTheJob) {
  DeleteFileW((InstallDir + L"\\file0.bin").c_str());
  InstallStarted = 1;
  InstallFailed = 0;
  InstallDone = false;
  HANDLE thread = CreateThread(nullptr, 0, InstallJob, nullptr, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  // The flags and the error text are read only after the thread has ended, so it can no longer be
  // changing them.
  ASSERT_TRUE(WaitForObject(thread, 30000));
  CloseHandle(thread);
  EXPECT_EQ(InstallFailed.load(), 1);
  EXPECT_FALSE(InstallDone);
  EXPECT_EQ(InstallStarted.load(), 0);
  EXPECT_EQ(InstallError, L"安装包载荷缺失：file0.bin");
}

}  // namespace
