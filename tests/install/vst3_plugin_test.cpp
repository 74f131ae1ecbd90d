#include "install/vst3_places.h"
#include "install/vst3_plugin.h"

#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include "app/install_state.h"
#include "tests/support/test_paths.h"

namespace {

void MakeFolders(const std::wstring& path) { SHCreateDirectoryExW(nullptr, path.c_str(), nullptr); }

void Put(const std::wstring& path, const std::string& bytes) {
  MakeFolders(path.substr(0, path.rfind(L'\\')));
  ASSERT_TRUE(WriteBytes(path, bytes)) << Narrow(path);
}

// A VST3 bundle is a folder tree of its own.
const struct {
  const wchar_t* path;
  const char* bytes;
} kBundle[] = {
    {L"Lirvox.vst3\\Contents\\x86_64-win\\Lirvox.vst3", "new plug-in binary"},
    {L"Lirvox.vst3\\Contents\\Resources\\moduleinfo.json", "{\"Name\":\"Lirvox\"}"},
    {L"Lirvox.vst3\\desktop.ini", "[.ShellClassInfo]"},
    {L"说明.txt", "使用说明"},
};

struct PluginFixture : testing::Test {
  void SetUp() override {
    scratch = ScratchDir();
    source = scratch + L"\\release\\ZV VST";
    target = scratch + L"\\Common Files\\VST3\\ZV VST";
  }
  void PutBundle() {
    for (const auto& file : kBundle) Put(source + L"\\" + file.path, file.bytes);
    MakeFolders(source + L"\\Lirvox.vst3\\Contents\\Empty");
  }
  void ExpectBundleAt(const std::wstring& folder) {
    for (const auto& file : kBundle)
      EXPECT_EQ(ReadBytes(folder + L"\\" + file.path), file.bytes) << Narrow(file.path);
    EXPECT_TRUE(FolderExists(folder + L"\\Lirvox.vst3\\Contents\\Empty"));
  }
  std::wstring scratch, source, target;
};

TEST_F(PluginFixture, CopiesNestedTreeOverAnOlderPlugin) {
  PutBundle();
  Put(target + L"\\Lirvox.vst3\\Contents\\x86_64-win\\Lirvox.vst3", "old plug-in binary, longer");
  Put(target + L"\\Lirvox.vst3\\Contents\\x86_64-win\\extra.dll", "kept");
  Put(target + L"\\presets\\mine.vstpreset", "user preset");

  EXPECT_TRUE(CopyFolderTree(source, target));
  ExpectBundleAt(target);
  EXPECT_EQ(ReadBytes(target + L"\\Lirvox.vst3\\Contents\\x86_64-win\\extra.dll"), "kept");
  EXPECT_EQ(ReadBytes(target + L"\\presets\\mine.vstpreset"), "user preset");
  ExpectBundleAt(source);  // copying never touches the source
}

TEST_F(PluginFixture, OneFailedEntryFailsTheCopyButNotTheRest) {
  PutBundle();
  // A folder where a file of the plug-in must go cannot be overwritten.
  MakeFolders(target + L"\\说明.txt");
  EXPECT_FALSE(CopyFolderTree(source, target));
  EXPECT_EQ(ReadBytes(target + L"\\Lirvox.vst3\\Contents\\x86_64-win\\Lirvox.vst3"),
            "new plug-in binary");
  EXPECT_TRUE(FolderExists(target + L"\\说明.txt"));
}

TEST_F(PluginFixture, MissingSourceCreatesAnEmptyTarget) {
  const std::wstring release = scratch + L"\\release";
  EXPECT_FALSE(CopyFolderTree(source, target));
  EXPECT_TRUE(FolderExists(target));
  EXPECT_TRUE(PathIsDirectoryEmptyW(target.c_str()));
  // A source that never existed is not made by the copy, nor is the folder it would be in.
  EXPECT_FALSE(FolderExists(source));
  EXPECT_FALSE(FolderExists(release));

  MovePluginFolder(source, target);
  EXPECT_FALSE(FolderExists(source));
  EXPECT_FALSE(FolderExists(release));
  EXPECT_TRUE(PathIsDirectoryEmptyW(target.c_str()));
}

TEST_F(PluginFixture, MoveRemovesTheSourceAfterACompleteCopy) {
  PutBundle();
  MovePluginFolder(source, target);
  ExpectBundleAt(target);
  EXPECT_FALSE(FolderExists(source));
  EXPECT_TRUE(FolderExists(scratch + L"\\release"));
}

TEST_F(PluginFixture, FailedCopyKeepsTheSource) {
  PutBundle();
  // A file where a folder of the target path must be: nothing can be created below it.
  Put(scratch + L"\\blocker", "a file, not a folder");
  // A folder where a file of the plug-in must go: part of the tree cannot be written.
  MakeFolders(scratch + L"\\partial\\说明.txt");
  for (const std::wstring& blocked : {scratch + L"\\blocker\\ZV VST", scratch + L"\\partial"}) {
    SCOPED_TRACE(Narrow(blocked));
    EXPECT_FALSE(CopyFolderTree(source, blocked));
    MovePluginFolder(source, blocked);
    ExpectBundleAt(source);
  }
  EXPECT_EQ(ReadBytes(scratch + L"\\blocker"), "a file, not a folder");
}

// The real deployment writes into the machine's shared VST3 folder; the bundle has this test's
// own name and is removed afterwards, so other plug-ins there are never touched.
TEST_F(PluginFixture, DeploysIntoTheSharedVst3Folder) {
  InstallDir = scratch + L"\\Lirvox";
  const std::wstring bundle = L"ZvTestDeploy.vst3";
  Put(InstallDir + L"\\ZV VST\\" + bundle + L"\\Contents\\x86_64-win\\" + bundle, "binary");
  Put(InstallDir + L"\\Lirvox.exe", "MZ");

  const std::wstring shared = CommonPluginFolder();
  const std::wstring deployed = shared + L"\\" + bundle;
  RemoveTree(deployed);
  DeployVst3Plugin();
  const std::wstring copied = ReadBytes(deployed + L"\\Contents\\x86_64-win\\" + bundle).empty()
                                  ? L""
                                  : L"copied";
  RemoveTree(deployed);
  // The folders go only when nothing else is in them.
  RemoveDirectoryW(shared.c_str());
  RemoveDirectoryW(shared.substr(0, shared.rfind(L'\\')).c_str());

  // Wine runs every process elevated, so the shared folder is writable here.
  EXPECT_EQ(copied, L"copied");
  EXPECT_FALSE(FolderExists(InstallDir + L"\\ZV VST"));
  EXPECT_TRUE(FileExists(InstallDir + L"\\Lirvox.exe"));
}

}  // namespace
