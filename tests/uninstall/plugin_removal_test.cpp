#include "uninstall/plugin_removal.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "app/setup_log.h"
#include "install/plugin_helper.h"
#include "install/vst3_places.h"
#include "install/vst3_plugin.h"
#include "install/vst3_record.h"
#include "tests/support/test_paths.h"
#include "tests/support/test_registry.h"

namespace {

void Put(const std::wstring& path) {
  SHCreateDirectoryExW(nullptr, path.substr(0, path.rfind(L'\\')).c_str(), nullptr);
  ASSERT_TRUE(WriteBytes(path, "x")) << Narrow(path);
}

bool ProductKeyExists() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, ProductKeyPath().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

struct PluginRemoval : testing::Test {
  void SetUp() override { ASSERT_NE(redirected = RedirectCurrentUser(), nullptr); }
  void TearDown() override {
    RestoreCurrentUser(redirected);
    ElevatedHelperStart = saved;
    PluginPromptAllowed = true;
  }
  HKEY redirected = nullptr;
  bool (*saved)(HWND, const std::wstring&, DWORD*) = ElevatedHelperStart;
};

// The recorded bundle goes; a foreign plug-in in the same folder and one beside it stay.
TEST_F(PluginRemoval, ExactlyTheRecordedCopy) {
  const std::wstring folder = PerUserPluginFolder();
  Put(folder + L"\\ZvRemovalTest.vst3\\Contents\\x");
  Put(folder + L"\\Foreign.vst3\\x");
  Put(PerUserVst3Folder() + L"\\Beside.vst3\\x");
  RecordPlugin({folder, {L"ZvRemovalTest.vst3"}});
  RemoveRecordedPlugin(nullptr);
  EXPECT_FALSE(FolderExists(folder + L"\\ZvRemovalTest.vst3"));
  EXPECT_TRUE(FileExists(folder + L"\\Foreign.vst3\\x"));
  EXPECT_TRUE(FileExists(PerUserVst3Folder() + L"\\Beside.vst3\\x"));
  EXPECT_EQ(PluginCopyKept, PluginKept::kNo);
  EXPECT_FALSE(ProductKeyExists());
  RemoveTree(folder + L"\\Foreign.vst3");
  RemoveTree(PerUserVst3Folder() + L"\\Beside.vst3");
}

// An edited record never leads the removal anywhere else.
TEST_F(PluginRemoval, ARecordNamingAnythingElseIsIgnored) {
  const std::wstring scratch = ScratchDir();
  Put(scratch + L"\\ZV VST\\Lirvox.vst3\\x");
  Put(PerUserPluginFolder() + L"\\ZvTamper.vst3\\x");
  for (const PluginRecord& record :
       {PluginRecord{scratch + L"\\ZV VST", {L"Lirvox.vst3"}},
        PluginRecord{PerUserPluginFolder(), {L"..\\..\\..\\x"}}}) {
    RecordPlugin(record);
    RemoveRecordedPlugin(nullptr);
    EXPECT_FALSE(ProductKeyExists());
  }
  EXPECT_TRUE(FileExists(scratch + L"\\ZV VST\\Lirvox.vst3\\x"));
  EXPECT_TRUE(FileExists(PerUserPluginFolder() + L"\\ZvTamper.vst3\\x"));
  RemoveTree(PerUserPluginFolder() + L"\\ZvTamper.vst3");
}

// A copy in the common folder that this process cannot remove: through the elevated step, which
// a silent run never starts; a refused prompt leaves it and says so.
TEST_F(PluginRemoval, TheCommonCopyThroughTheElevatedStep) {
  const std::wstring folder = CommonPluginFolder(), bundle = L"ZvLocked.vst3";
  Put(folder + L"\\" + bundle + L"\\locked");
  // A read-only file stands in for a folder this process may not change.
  SetFileAttributesW((folder + L"\\" + bundle + L"\\locked").c_str(), FILE_ATTRIBUTE_READONLY);
  static std::wstring asked;
  static DWORD answer;
  ElevatedHelperStart = [](HWND, const std::wstring& parameters, DWORD* code) {
    asked = parameters;
    *code = answer;
    return true;
  };
  struct Case {
    bool prompt;
    DWORD answer;
    const wchar_t* asked;
    PluginKept kept;
  } cases[] = {
      {false, kPluginHelperDone, L"", PluginKept::kNeedsRights},
      {true, kPluginHelperFailed, L"/vst3remove \"ZvLocked.vst3\"", PluginKept::kNeedsRights},
      {true, kPluginHelperDone, L"/vst3remove \"ZvLocked.vst3\"", PluginKept::kNo},
  };
  for (const Case& c : cases) {
    asked.clear();
    answer = c.answer;
    PluginPromptAllowed = c.prompt;
    RecordPlugin({folder, {bundle}});
    RemoveRecordedPlugin(nullptr);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(PluginCopyKept, c.kept);
  }
  SetFileAttributesW((folder + L"\\" + bundle + L"\\locked").c_str(), FILE_ATTRIBUTE_NORMAL);
  RemoveTree(folder + L"\\" + bundle);
}

// The user's own copy needs no rights: when a file of it is held open (by a host, say) it stays,
// no prompt is asked, and the done page and the log say the file is in use, not that rights
// were missing.
TEST_F(PluginRemoval, AUserCopyWithAFileInUseStaysForThatReason) {
  const std::wstring folder = PerUserPluginFolder(), held = folder + L"\\ZvInUse.vst3\\Contents\\x";
  Put(held);
  HANDLE open = CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(open, INVALID_HANDLE_VALUE);
  static bool asked;
  asked = false;
  ElevatedHelperStart = [](HWND, const std::wstring&, DWORD*) { return asked = true; };
  const std::wstring log = ScratchDir() + L"\\in-use.log";
  OpenSetupLog(log);
  RecordPlugin({folder, {L"ZvInUse.vst3"}});
  RemoveRecordedPlugin(nullptr);
  CloseHandle(open);
  EXPECT_TRUE(FileExists(held));
  EXPECT_EQ(PluginCopyKept, PluginKept::kInUse);
  EXPECT_FALSE(asked);
  EXPECT_FALSE(ProductKeyExists());
  const std::string bytes = ReadBytes(log);
  EXPECT_NE(bytes.find(": a file of it is in use\r\n"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find("refused"), std::string::npos) << bytes;
  RemoveTree(folder + L"\\ZvInUse.vst3");
}

}  // namespace
