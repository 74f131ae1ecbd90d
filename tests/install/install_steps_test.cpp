// The install job's steps after the uninstaller is written, on a test program that carries a
// stand-in uninstaller resource.
#include "install/vst3_places.h"
#include "install/install_job.h"

#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "app/config.h"
#include "app/install_state.h"
#include "install/install_options.h"
#include "install/shortcuts.h"
#include "install/vst3_plugin.h"
#include "tests/support/test_paths.h"
#include "tests/support/test_registry.h"

namespace {

std::wstring UserFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}

// The bundle's name is this test's own, so the shared VST3 folder's other plug-ins never matter.
const wchar_t kBundle[] = L"ZvStepsTest.vst3";

// Prepares a release whose plug-in is a real bundle folder, in a scratch directory and under a
// redirected HKEY_CURRENT_USER. The shortcuts and the shared plug-in folder are the machine's own,
// which is why they are cleaned both before and after each test.
struct InstallSteps : testing::Test {
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    ASSERT_NE(redirected = RedirectCurrentUser(), nullptr);
    InstallDir = ScratchDir() + L"\\安装 目录";
    // This path is relative to InstallDir and appears in the same form in the release list. The
    // bundle folder and the binary inside it share one name.
    plugin = L"ZV VST\\" + std::wstring(kBundle) + L"\\Contents\\x86_64-win\\" + kBundle;
    // Cutting at the last backslash creates the folders down to x86_64-win but not one named like
    // the binary.
    SHCreateDirectoryExW(nullptr, (InstallDir + L"\\" + plugin.substr(0, plugin.rfind(L'\\'))).c_str(),
                         nullptr);
    // The plug-in comes first, so each later name can bring its own comma. With the 17 files below
    // the list has 18 entries.
    std::wstring list = plugin;
    ASSERT_TRUE(WriteBytes(InstallDir + L"\\" + plugin, "plug-in binary"));
    for (int i = 0; i < 17; ++i) {
      std::wstring name = L"file" + std::to_wstring(i) + L".bin";
      ASSERT_TRUE(WriteBytes(InstallDir + L"\\" + name, std::string(10 + i, 'q')));
      list += L"," + name;
    }
    SetupConfig = L"\uFEFF[基本信息]\r\nname=StepsTest\r\n[快捷方式]\r\ndesktop_name=ZvStepsTest\r\n"
                  L"start_menu=ZvStepsTest\r\n[发布]\r\nfiles=" + list + L"\r\nmain_exe=file0.bin\r\n";
    InstallError.clear();
    // The link names come from SetupConfig, so the paths can be built only once it is set. CleanUp
    // in turn needs these paths.
    desktopLink = DesktopLinkPath(UserFolder(CSIDL_DESKTOPDIRECTORY));
    links = StartMenuLinksIn(UserFolder(CSIDL_PROGRAMS));
    CleanUp();
  }
  // The options are global, so both go back to true for whatever test runs next.
  void TearDown() override {
    CleanUp();
    RestoreCurrentUser(redirected);
    SetupConfig.clear();
    CreateDesktopShortcut = true;
    InstallVst3 = true;
    CoUninitialize();
  }
  void CleanUp() {
    DeleteFileW(desktopLink.c_str());
    RemoveTree(links.folder);
    RemoveTree(CommonPluginFolder() + L"\\" + kBundle);
  }

  HKEY redirected = nullptr;
  std::wstring plugin, desktopLink;
  StartMenuLinks links;
};

TEST_F(InstallSteps, VstOptionClearedKeepsTheBundleAndStillMakesBothStartMenuLinks) {
  CreateDesktopShortcut = true;
  InstallVst3 = false;
  ASSERT_TRUE(RunInstallSteps()) << Narrow(InstallError);

  EXPECT_EQ(ReadBytes(InstallDir + L"\\" + plugin), "plug-in binary") << "the bundle stays";
  EXPECT_FALSE(FolderExists(CommonPluginFolder() + L"\\" + kBundle))
      << "nothing goes to the shared VST3 folder";
  EXPECT_TRUE(FileExists(links.programLink)) << Narrow(links.programLink);
  EXPECT_TRUE(FileExists(links.uninstallLink)) << Narrow(links.uninstallLink);
  EXPECT_TRUE(FileExists(desktopLink)) << "the other option is not touched by this one";
  // A filled uninstall.exe shows that the resource was found and written out.
  EXPECT_FALSE(ReadBytes(InstallDir + L"\\uninstall.exe").empty());
}

}  // namespace
