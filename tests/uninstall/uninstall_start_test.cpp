#include "uninstall/uninstall_start.h"

#include <windows.h>
#include <shlobj.h>

#include <set>

#include <gtest/gtest.h>

#include "app/config.h"
#include "install/install_state.h"
#include "install/registration.h"
#include "tests/support/test_paths.h"
#include "tests/support/test_registry.h"
#include "ui/main_window.h"
#include "ui/notices.h"
#include "ui/ui_state.h"
#include "uninstall/removal.h"

namespace {

TEST(InstallLocation, PlainDrivePathWhoseUninstallerIsTheRunningOne) {
  const std::set<std::wstring> files = {
      L"C:\\Lirvox\\uninstall.exe", L"D:\\沃澜网络\\Lirvox\\uninstall.exe",
      L"C:\\a*b\\uninstall.exe",    L"C:\\a?b\\uninstall.exe",
      L"C:\\uninstall.exe",          L"\\\\srv\\share\\uninstall.exe"};
  auto exists = [&](const std::wstring& path) { return files.count(path) > 0; };
  struct Case {
    const wchar_t* directory;
    const wchar_t* own;
    bool matches;
  } cases[] = {
      {L"C:\\Lirvox", L"C:\\Lirvox\\uninstall.exe", true},
      {L"C:\\Lirvox\\", L"C:\\Lirvox\\uninstall.exe", true},          // trailing backslash
      {L"C:\\Lirvox\\\\\\", L"C:\\Lirvox\\uninstall.exe", true},      // several
      {L"C:\\Lirvox", L"c:\\LIRVOX\\Uninstall.EXE", true},            // case
      {L"D:\\沃澜网络\\Lirvox", L"D:\\沃澜网络\\Lirvox\\uninstall.exe", true},
      {L"C:\\Lirvox", L"C:\\Copy\\uninstall.exe", false},             // copied elsewhere
      {L"C:\\Lirvox", L"", false},                                    // own path unknown
      {L"C:\\Missing", L"C:\\Missing\\uninstall.exe", false},         // no uninstall.exe
      {L"C:", L"C:\\uninstall.exe", false},                           // bare drive
      {L"C:\\", L"C:\\uninstall.exe", false},
      {L"C:\\\\", L"C:\\uninstall.exe", false},
      {L"\\\\srv\\share", L"\\\\srv\\share\\uninstall.exe", false},   // no drive colon
      {L"C:\\a*b", L"C:\\a*b\\uninstall.exe", false},
      {L"C:\\a?b", L"C:\\a?b\\uninstall.exe", false},
      {L"CC:\\x", L"CC:\\x\\uninstall.exe", false},
      {L"", L"\\uninstall.exe", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.directory) + " run from " + Narrow(c.own));
    EXPECT_EQ(InstallLocationMatches(c.directory, c.own, exists), c.matches);
  }
}

TEST(InstallLocation, RealCheckRefusesAForeignUninstaller) {
  const std::wstring dir = ScratchDir();
  ASSERT_TRUE(WriteBytes(dir + L"\\uninstall.exe", "MZ"));
  EXPECT_FALSE(CheckInstallLocation(dir));
  EXPECT_FALSE(CheckInstallLocation(dir + L"\\"));
}

TEST(InstallLocation, AtOrBelowAFolder) {
  struct Case {
    const wchar_t* directory;
    const wchar_t* folder;
    bool below;
  } cases[] = {
      {L"C:\\Program Files", L"C:\\Program Files", true},
      {L"C:\\Program Files\\Lirvox", L"C:\\Program Files", true},
      {L"c:\\PROGRAM FILES\\Lirvox", L"C:\\Program Files", true},
      {L"C:\\Program Files\\", L"C:\\Program Files", true},
      {L"C:\\Program Files\\Lirvox", L"C:\\Program Files\\\\", true},  // folder trimmed
      {L"C:\\Program Files2", L"C:\\Program Files", false},            // sibling
      {L"C:\\Program Files2\\Lirvox", L"C:\\Program Files", false},
      {L"C:\\Program", L"C:\\Program Files", false},
      {L"D:\\Program Files\\Lirvox", L"C:\\Program Files", false},
      {L"C:\\Program Files\\Lirvox", L"", false},                      // unresolved
      {L"C:\\anything", L"C:\\", true},                                // a root stays "C:"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.directory) + " in " + Narrow(c.folder));
    EXPECT_EQ(AtOrBelowFolder(c.directory, c.folder), c.below);
  }
}

TEST(InstallLocation, ProtectedAndAdministratorFolders) {
  const std::vector<std::wstring> folders = {L"C:\\Windows", L"C:\\Program Files",
                                             L"C:\\Program Files (x86)", L"C:\\ProgramData",
                                             L"C:\\Users\\Mei"};
  const std::vector<std::wstring> unresolved = {L"", L"", L"", L"", L""};
  using V = UninstallVerdict;
  struct Case {
    const wchar_t* directory;
    bool matches;
    bool elevated;
    const std::vector<std::wstring>* folders;
    UninstallVerdict verdict;
  } cases[] = {
      {L"D:\\沃澜网络\\Lirvox", false, true, &folders, V::kUnverified},
      {L"D:\\沃澜网络\\Lirvox", true, false, &folders, V::kRemove},  // no elevation tried
      {L"C:\\Users\\Mei\\Lirvox", true, false, &folders, V::kRemove},
      {L"C:\\Users\\Mei", true, true, &folders, V::kUnverified},
      {L"c:\\users\\MEI", true, false, &folders, V::kUnverified},      // profile, other case
      {L"C:\\WINDOWS", true, true, &folders, V::kUnverified},
      {L"C:\\Program Files", true, true, &folders, V::kUnverified},
      {L"C:\\ProgramData", true, true, &folders, V::kUnverified},
      {L"C:\\Program Files\\", true, true, &folders, V::kRemove},     // equality is exact
      {L"C:\\Program Files\\", true, false, &folders, V::kNeedsElevation},
      {L"C:\\Program Files\\Lirvox", true, false, &folders, V::kNeedsElevation},
      {L"C:\\Program Files\\Lirvox", true, true, &folders, V::kRemove},
      {L"C:\\Program Files (x86)\\Lirvox", true, false, &folders, V::kNeedsElevation},
      {L"C:\\ProgramData\\Lirvox", true, false, &folders, V::kNeedsElevation},
      {L"C:\\Windows\\Lirvox", true, false, &folders, V::kNeedsElevation},
      {L"C:\\Program Files2\\Lirvox", true, false, &folders, V::kRemove},
      {L"C:\\Users\\Mei", true, false, &unresolved, V::kRemove},        // skipped folders
      {L"C:\\Program Files\\Lirvox", true, false, &unresolved, V::kRemove},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.directory) + (c.elevated ? " elevated" : " not elevated"));
    EXPECT_EQ(JudgeUninstall(c.directory, c.matches, *c.folders, c.elevated), c.verdict);
  }
}

TEST(InstallLocation, ProtectedFoldersResolveInTheirOrder) {
  const std::vector<std::wstring> folders = ProtectedFolders();
  ASSERT_EQ(folders.size(), 5u);
  wchar_t windows[MAX_PATH] = {};
  GetWindowsDirectoryW(windows, MAX_PATH);
  EXPECT_EQ(folders[0], windows);
  wchar_t profile[MAX_PATH] = {};
  GetEnvironmentVariableW(L"USERPROFILE", profile, MAX_PATH);
  EXPECT_EQ(folders[4], profile);
}

// What window creation takes as InstallDir in uninstall mode: only a string value counts.
TEST(RegisteredLocation, OnlyAStringThatFitsIsTaken) {
  HKEY redirected = RedirectCurrentUser();
  ASSERT_NE(redirected, nullptr);
  EXPECT_EQ(RegisteredInstallLocation(), L"") << "no key";
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, UninstallKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(RegisteredInstallLocation(), L"") << "no value";

  const std::wstring path = L"D:\\沃澜网络\\Lirvox";
  const std::wstring unterminated = L"E:\\Apps\\Lirvox";
  const DWORD drive = 0x003A0044;  // the bytes of "D:" read as text
  const std::wstring tooLong = L"D:\\" + std::wstring(300, L'a');
  const std::wstring multi = path + L'\0' + L'\0';
  struct Case {
    const char* what;
    DWORD type;
    const void* data;
    size_t bytes;
    std::wstring taken;
  } cases[] = {
      {"string", REG_SZ, path.c_str(), (path.size() + 1) * 2, path},
      {"string stored without its zero", REG_SZ, unterminated.c_str(), unterminated.size() * 2,
       unterminated},
      {"number", REG_DWORD, &drive, sizeof(drive), L""},
      {"bytes of a path", REG_BINARY, path.c_str(), path.size() * 2, L""},
      {"list of strings", REG_MULTI_SZ, multi.c_str(), multi.size() * 2, L""},
      {"longer than the buffer", REG_SZ, tooLong.c_str(), (tooLong.size() + 1) * 2, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(RegSetValueExW(key, L"InstallLocation", 0, c.type, static_cast<const BYTE*>(c.data),
                             static_cast<DWORD>(c.bytes)),
              ERROR_SUCCESS);
    EXPECT_EQ(RegisteredInstallLocation(), c.taken);
  }
  RegCloseKey(key);
  RestoreCurrentUser(redirected);
}

LRESULT CALLBACK QuietWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_TIMER && wparam == kRemovalTimer) {
    RemovalStep(window);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// Tampered InstallLocation values: "继续卸载" must refuse and delete nothing anywhere.
struct TamperedFixture : testing::Test {
  void SetUp() override {
    scratch = ScratchDir();
    redirected = RedirectCurrentUser();
    ASSERT_NE(redirected, nullptr);
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = QuietWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"ZvTamperedTestWnd";
    RegisterClassW(&windowClass);
    window = CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr,
                             nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    if (window) DestroyWindow(window);
    for (const std::wstring& path : planted) {
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(path.c_str());
    }
    RestoreCurrentUser(redirected);
    SetupConfig.clear();
    InstallDir.clear();
    UninstallNotice = {};
  }
  std::wstring Plant(const std::wstring& folder, const std::wstring& name) {
    const std::wstring path = folder + L"\\" + name;
    EXPECT_TRUE(WriteBytes(path, "must survive")) << Narrow(path);
    planted.push_back(path);
    return path;
  }
  std::wstring scratch;
  HKEY redirected = nullptr;
  HWND window = nullptr;
  std::vector<std::wstring> planted;
};

TEST_F(TamperedFixture, RefusesAndDeletesNothing) {
  wchar_t windows[MAX_PATH] = {}, profile[MAX_PATH] = {};
  GetWindowsDirectoryW(windows, MAX_PATH);
  SHGetFolderPathW(nullptr, CSIDL_PROFILE, nullptr, SHGFP_TYPE_CURRENT, profile);
  const std::wstring foreign = scratch + L"\\Lirvox";
  CreateDirectoryW(foreign.c_str(), nullptr);
  WriteBytes(foreign + L"\\uninstall.exe", "MZ not the running program");

  struct Case {
    std::wstring location;
    std::wstring plantIn;
  } cases[] = {
      {L"C:\\", L"C:"},
      {L"C:", L"C:"},
      {windows, windows},
      {profile, profile},
      {std::wstring(profile) + L"\\", profile},
      {foreign, foreign},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.location));
    const std::wstring marker = Plant(c.plantIn, L"zv_tamper_marker.txt");
    const std::wstring inData = c.plantIn + L"\\DSP";
    const bool madeData = CreateDirectoryW(inData.c_str(), nullptr) != FALSE;
    if (madeData) Plant(inData, L"zv_tamper_marker.txt");
    SetupConfig = L"\uFEFF[发布]\r\nfiles=zv_tamper_marker.txt,uninstall.exe\r\n"
                  L"[快捷方式]\r\ndesktop_name=ZvTamperTest\r\nstart_menu=ZvTamperTest\r\n";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, UninstallKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, L"InstallLocation", 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(c.location.c_str()),
                   static_cast<DWORD>((c.location.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    InstallDir = RegisteredInstallLocation();  // as window creation does in uninstall mode
    ASSERT_EQ(InstallDir, c.location);
    UninstallPage = 1;
    UninstallNotice = {};

    const DWORD since = GetTickCount();
    StartUninstall(window);
    MSG message;
    for (int i = 0; i < 10; ++i) {  // any removal tick would have come by now
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
      Sleep(10);
    }

    EXPECT_EQ(UninstallNotice.text, L"无法验证安装目录，已取消卸载");
    EXPECT_TRUE(NoticeVisible(UninstallNotice, GetTickCount()));
    EXPECT_GE(UninstallNotice.expiry - since, 4000u);
    EXPECT_EQ(UninstallPage, 1);
    EXPECT_EQ(ReadBytes(marker), "must survive");
    if (madeData) {
      EXPECT_EQ(ReadBytes(inData + L"\\zv_tamper_marker.txt"), "must survive");
    }
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, UninstallKeyPath, 0, KEY_READ, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
    if (madeData) {
      DeleteFileW((inData + L"\\zv_tamper_marker.txt").c_str());
      RemoveDirectoryW(inData.c_str());
    }
  }
  EXPECT_TRUE(FileExists(foreign + L"\\uninstall.exe"));
}

}  // namespace
