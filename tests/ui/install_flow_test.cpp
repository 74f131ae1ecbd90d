// Whole installations driven through a hidden main window and its message loop. The program
// carries the sample installer's own resources: configuration, payload and uninstaller.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <vector>

#include "app/config.h"
#include "app/install_state.h"
#include "app/notices.h"
#include "app/ui_state.h"
#include "app/window_messages.h"
#include "install/install_options.h"
#include "install/registration.h"
#include "install/vst3_plugin.h"
#include "tests/support/message_boxes.h"
#include "tests/support/test_paths.h"
#include "tests/support/test_registry.h"
#include "ui/install_progress.h"
#include "ui/request_install.h"
#include "ui/window_proc.h"

namespace {

HWND CreateHiddenMainWindow() {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ZvSetupWnd";
  RegisterClassExW(&wc);
  return CreateWindowExW(0, L"ZvSetupWnd", L"Lirvox 安装程序", WS_POPUP, 0, 0, 440, 420, nullptr,
                         nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Every payload job ends by posting one of its two messages; counting them counts the jobs.
int PayloadJobEnds = 0;

LRESULT CALLBACK CountingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAYLOAD_READY || message == WM_PAYLOAD_FAILED) ++PayloadJobEnds;
  return WindowProc(window, message, wParam, lParam);
}

std::wstring UserFolderPath(const wchar_t* relative) {
  wchar_t profile[MAX_PATH] = {};
  GetEnvironmentVariableW(L"USERPROFILE", profile, MAX_PATH);
  return std::wstring(profile) + L"\\" + relative;
}

std::wstring RegistryText(const wchar_t* name) {
  wchar_t value[520] = {};
  DWORD size = sizeof(value) - sizeof(wchar_t);
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, UninstallKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return L"";
  RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  return value;
}

std::string UninstallerResource() {
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(6), RT_RCDATA);
  if (!found) return {};
  const char* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
  return std::string(bytes, SizeofResource(nullptr, found));
}

struct InstallFlow : testing::Test {
  void SetUp() override {
    ASSERT_NE(redirected = RedirectCurrentUser(), nullptr);
    LoadSetupConfig();
    ASSERT_EQ(ConfigGet(L"发布", L"main_exe", L""), L"Lirvox.exe") << "sample resources missing";
    InstallDir = ScratchDir() + L"\\沃澜 网络\\Lirvox";
    window = CreateHiddenMainWindow();
    ASSERT_NE(window, nullptr);
    MainWindow = window;
  }
  void TearDown() override {
    DestroyWindow(window);
    MainWindow = nullptr;
    RestoreCurrentUser(redirected);
    DeleteFileW(UserFolderPath(L"Desktop\\Lirvox.lnk").c_str());
    RemoveTree(UserFolderPath(L"AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Lirvox"));
    RemoveTree(std::wstring(Vst3TargetFolder) + L"\\Lirvox.vst3");
    RemoveDirectoryW(Vst3TargetFolder);  // only when no other test left something there
  }
  bool Finished() { return UiState == 2; }
  bool BackOnWelcome() { return UiState == 0; }

  HKEY redirected = nullptr;
  HWND window = nullptr;
  MessageBoxWatcher boxes;
};

TEST_F(InstallFlow, FromTheRequestToTheFinishPage) {
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountingWindowProc));
  PayloadJobEnds = 0;
  const DWORD start = GetTickCount();
  RequestInstall(window);
  EXPECT_EQ(UiState, 1);
  EXPECT_TRUE(PayloadPresent);
  // A second quick press, before the job's thread may even have begun: no effect.
  RequestInstall(window);
  EXPECT_EQ(UiState, 1);
  EXPECT_TRUE(InstallNotice.text.empty());

  ASSERT_TRUE(PumpUntil([&] { return Finished() || !boxes.Texts().empty(); }, 60000));
  ASSERT_TRUE(boxes.Texts().empty()) << Narrow(boxes.Texts()[0]);
  PumpFor(300);  // a second job would end about when the first did
  EXPECT_EQ(PayloadJobEnds, 1) << "one press, one payload job";
  EXPECT_GE(GetTickCount() - start, 3500u) << "the bar takes at least 3.5 s";
  EXPECT_TRUE(InstallDone);
  EXPECT_EQ(PayloadState.load(), 1);
  EXPECT_EQ(DisplayedPercent, 100);

  for (const wchar_t* file : {L"Lirvox.exe", L"DSP\\impulses\\room.wav", L"docs\\使用说明.txt"})
    EXPECT_TRUE(FileExists(InstallDir + L"\\" + file)) << Narrow(file);
  EXPECT_TRUE(ReadBytes(InstallDir + L"\\uninstall.exe") == UninstallerResource());
  EXPECT_FALSE(FolderExists(InstallDir + L"\\ZV VST")) << "the plug-in moved to the VST3 folder";
  EXPECT_TRUE(FileExists(std::wstring(Vst3TargetFolder) +
                         L"\\Lirvox.vst3\\Contents\\x86_64-win\\Lirvox.vst3"));
  EXPECT_EQ(RegistryText(L"InstallLocation"), InstallDir);
  EXPECT_EQ(RegistryText(L"UninstallString"), L"\"" + InstallDir + L"\\uninstall.exe\" /uninstall");
  EXPECT_TRUE(FileExists(UserFolderPath(L"Desktop\\Lirvox.lnk")));
  EXPECT_TRUE(FileExists(
      UserFolderPath(L"AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Lirvox\\Lirvox.lnk")));
}

TEST_F(InstallFlow, FailedJobIsReportedAndRetriedWithoutUnpackingAgain) {
  CreateDesktopShortcut = false;
  ASSERT_EQ(SHCreateDirectoryExW(nullptr, InstallDir.c_str(), nullptr), ERROR_SUCCESS);
  // An uninstaller left open cannot be replaced.
  HANDLE held = CreateFileW((InstallDir + L"\\uninstall.exe").c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  RequestInstall(window);
  ASSERT_TRUE(PumpUntil([&] { return !boxes.Texts().empty() && BackOnWelcome(); }, 60000));
  EXPECT_EQ(boxes.Texts(), std::vector<std::wstring>{L"安装失败|无法写入卸载程序。"});
  EXPECT_EQ(PayloadState.load(), 1);
  CloseHandle(held);

  // Same size, other bytes: an unpacking would restore them.
  const std::wstring changelog = InstallDir + L"\\docs\\CHANGELOG.txt";
  const std::string marked(ReadBytes(changelog).size(), 'x');
  ASSERT_TRUE(WriteBytes(changelog, marked));
  const DWORD startTick = InstallStartTick;
  const float shown = DisplayedProgress;

  RequestInstall(window);
  EXPECT_EQ(UiState, 1);
  EXPECT_EQ(InstallStartTick, startTick);
  EXPECT_GE(DisplayedProgress, shown) << "the bar resumes where it stopped";
  ASSERT_TRUE(PumpUntil([&] { return Finished() || boxes.Texts().size() > 1; }, 60000));
  EXPECT_EQ(boxes.Texts().size(), 1u);
  EXPECT_EQ(ReadBytes(changelog), marked);
  EXPECT_TRUE(ReadBytes(InstallDir + L"\\uninstall.exe") == UninstallerResource());
  EXPECT_FALSE(FileExists(UserFolderPath(L"Desktop\\Lirvox.lnk")));
}

TEST_F(InstallFlow, DirectoryThatCannotBeCreated) {
  InstallDir = L"Q:\\沃澜网络\\Lirvox";  // no such drive
  RequestInstall(window);
  EXPECT_EQ(InstallNotice.text, L"无法创建安装目录");
  EXPECT_EQ(UiState, 0);
  EXPECT_EQ(InstallRequested.load(), 0);
  EXPECT_EQ(PayloadState.load(), 0);
}

TEST_F(InstallFlow, PayloadFailureEndsOnTheWelcomePage) {
  InstallRequested = 1;
  UiState = 1;
  PostMessageW(window, WM_PAYLOAD_FAILED, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return !boxes.Texts().empty() && BackOnWelcome(); }, 20000));
  EXPECT_EQ(boxes.Texts()[0], L"安装错误|安装包内部数据异常，请重新运行安装程序。");
  EXPECT_EQ(InstallRequested.load(), 0);

  PayloadState = 2;  // a failed payload is never unpacked twice in one process
  RequestInstall(window);
  EXPECT_EQ(InstallNotice.text, L"安装文件释放失败，请重新运行安装程序");
  EXPECT_EQ(UiState, 0);
}

}  // namespace
