/*
 * Checks how an uninstall is allowed, refused or sent for elevation, from plain path rules up to a
 * press of the button. The table tests feed made-up paths, folder lists and access answers to the
 * matching, folder and verdict functions, while the rest work on scratch folders, a redirected
 * current-user registry key and real windows or processes. The full road runs from the registered
 * location through RegisteredInstallLocation into InstallDir and then StartUninstall, which ends
 * in a removal, a notice or an elevated restart. SetupConfig, InstallDir and UninstallNotice are
 * process-wide, so the fixture that fills them also clears them.
 */
#include "uninstall/uninstall_start.h"

#include <windows.h>
#include <shlobj.h>

#include <map>
#include <set>

#include <gtest/gtest.h>

#include "app/config.h"
#include "app/install_state.h"
#include "app/notices.h"
#include "app/ui_state.h"
#include "install/registration.h"
#include "tests/support/message_boxes.h"
#include "tests/support/test_paths.h"
#include "tests/support/test_registry.h"
#include "ui/main_window.h"
#include "uninstall/folder_identity.h"
#include "uninstall/path_compare.h"
#include "uninstall/removal.h"

namespace {

TEST(InstallLocation, PlainDrivePathWhoseUninstallerIsTheRunningOne) {
  // The drive root, the wildcard folders and the share are listed as existing on purpose: their
  // rows expect false although the file is there, so the refusal has to come from the form of the
  // path.
  const std::set<std::wstring> files = {
      L"C:\\Lirvox\\uninstall.exe", L"D:\\沃澜网络\\Lirvox\\uninstall.exe",
      L"C:\\a*b\\uninstall.exe",    L"C:\\a?b\\uninstall.exe",
      L"C:\\uninstall.exe",          L"\\\\srv\\share\\uninstall.exe"};
  auto exists = [&](const std::wstring& path) { return files.count(path) > 0; };
  struct Case {
    const wchar_t* directory;
    // Full path of the running program. It is compared without regard to case, and an empty one
    // matches no directory.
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
  // The file exists, so a missing uninstaller cannot be the reason for refusing. What differs is
  // the running program, which is the test binary and not this file.
  ASSERT_TRUE(WriteBytes(dir + L"\\uninstall.exe", "MZ"));
  EXPECT_FALSE(CheckInstallLocation(dir));
  EXPECT_FALSE(CheckInstallLocation(dir + L"\\"));
}

TEST(InstallLocation, AtOrBelowAFolder) {
  struct Case {
    const wchar_t* directory;
    // Both sides are compared by whole path components: C:\Program Files2 shares its first 16
    // characters with C:\Program Files, but the next one is 2 and not a backslash, so it is a
    // sibling. An empty folder contains nothing.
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
  // Order matters. With an unknown access answer, a directory below one of the first four needs
  // elevation, while one below the last, the profile, is removed without it.
  const std::vector<std::wstring> folders = {L"C:\\Windows", L"C:\\Program Files",
                                             L"C:\\Program Files (x86)", L"C:\\ProgramData",
                                             L"C:\\Users\\Mei"};
  // Empty entries are folders that could not be resolved. They match nothing, so here even the
  // profile itself gets kRemove.
  const std::vector<std::wstring> unresolved = {L"", L"", L"", L"", L""};
  using V = UninstallVerdict;
  constexpr DeleteAccess kAllowed = DeleteAccess::kAllowed, kDenied = DeleteAccess::kDenied,
                         kUnknown = DeleteAccess::kUnknown;
  // The rows fix an order of decision. A failed match or a protected folder itself gives
  // kUnverified, even when elevated with access allowed. After that an elevated process removes,
  // even where access is denied. Otherwise a clear access answer decides, and an unknown one
  // leaves the choice to the folder list.
  struct Case {
    const wchar_t* directory;
    // Takes the place of the location check's result, so the verdict can be tested without an
    // uninstaller on disk.
    bool matches;
    bool elevated;
    DeleteAccess access;  // of the directory's uninstall.exe
    const std::vector<std::wstring>* folders;
    UninstallVerdict verdict;
  } cases[] = {
      {L"D:\\沃澜网络\\Lirvox", false, true, kAllowed, &folders, V::kUnverified},
      // The attempt to open uninstall.exe for deletion tells nothing: the folders decide.
      {L"D:\\沃澜网络\\Lirvox", true, false, kUnknown, &folders, V::kRemove},
      {L"C:\\Users\\Mei\\Lirvox", true, false, kUnknown, &folders, V::kRemove},
      {L"C:\\Users\\Mei", true, true, kAllowed, &folders, V::kUnverified},
      {L"c:\\users\\MEI", true, false, kUnknown, &folders, V::kUnverified},  // profile, other case
      {L"C:\\WINDOWS", true, true, kAllowed, &folders, V::kUnverified},
      {L"C:\\Program Files", true, true, kAllowed, &folders, V::kUnverified},
      {L"C:\\ProgramData", true, false, kDenied, &folders, V::kUnverified},
      // A trailing separator names the same protected folder.
      {L"C:\\Program Files\\", true, true, kAllowed, &folders, V::kUnverified},
      {L"C:\\Windows\\\\", true, false, kUnknown, &folders, V::kUnverified},
      {L"C:\\Program Files\\Lirvox", true, false, kUnknown, &folders, V::kNeedsElevation},
      {L"C:\\Program Files\\Lirvox", true, true, kUnknown, &folders, V::kRemove},
      {L"C:\\Program Files (x86)\\Lirvox", true, false, kUnknown, &folders, V::kNeedsElevation},
      {L"C:\\ProgramData\\Lirvox", true, false, kUnknown, &folders, V::kNeedsElevation},
      {L"C:\\Windows\\Lirvox", true, false, kUnknown, &folders, V::kNeedsElevation},
      {L"C:\\Program Files2\\Lirvox", true, false, kUnknown, &folders, V::kRemove},
      {L"C:\\Users\\Mei", true, false, kUnknown, &unresolved, V::kRemove},  // skipped folders
      {L"C:\\Program Files\\Lirvox", true, false, kUnknown, &unresolved, V::kRemove},
      // Where the attempt answers, it decides: a standard user's own folder under ProgramData
      // needs no elevation (which would run as another user, without this registration) ...
      {L"C:\\ProgramData\\Lirvox", true, false, kAllowed, &folders, V::kRemove},
      {L"C:\\Program Files\\Lirvox", true, false, kAllowed, &folders, V::kRemove},
      // ... and a folder this user may not delete from needs it wherever it is.
      {L"C:\\Program Files\\Lirvox", true, false, kDenied, &folders, V::kNeedsElevation},
      {L"D:\\沃澜网络\\Lirvox", true, false, kDenied, &folders, V::kNeedsElevation},
      {L"D:\\沃澜网络\\Lirvox", true, true, kDenied, &folders, V::kRemove},  // elevated already
  };
  // Indexed by the numeric value of DeleteAccess, so the names must follow the order of its
  // enumerators; a new enumerator needs a name here too, or the index runs past the end.
  const char* const accessNames[] = {"allowed", "denied", "unknown"};
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.directory) + (c.elevated ? " elevated, " : " not elevated, ") +
                 accessNames[static_cast<int>(c.access)]);
    EXPECT_EQ(JudgeUninstall(c.directory, c.matches, *c.folders, c.elevated, c.access), c.verdict);
  }
}

// A spelling the text cannot see (a short name, a link) is still the profile by identity; a
// folder that cannot be opened blocks nothing.
TEST(InstallLocation, ProtectedFoldersByIdentity) {
  const std::vector<std::wstring> folders = {L"C:\\windows", L"C:\\users\\zvuser"};
  // Answers yes to a single pair, spelled exactly so and in the order directory, then folder.
  // Asking with the two swapped would get no.
  const SameFolderQuery sameAsProfile = [](const std::wstring& a, const std::wstring& b) {
    return a == L"C:\\users\\ZVUSER~1" && b == L"C:\\users\\zvuser";
  };
  EXPECT_TRUE(IsProtectedFolder(L"C:\\users\\ZVUSER~1", folders, sameAsProfile));
  // Without a query only the text is compared, and ZVUSER~1 is a different text from zvuser.
  EXPECT_FALSE(IsProtectedFolder(L"C:\\users\\ZVUSER~1", folders, nullptr));
  // Case and a trailing backslash are settled by the text comparison, so no query is needed here.
  EXPECT_TRUE(IsProtectedFolder(L"C:\\USERS\\ZvUser\\", folders, nullptr));
  EXPECT_FALSE(IsProtectedFolder(L"D:\\Lirvox", folders, sameAsProfile));
  // A match by identity weighs as much as one by text: neither elevation nor allowed deletion gets
  // past it.
  EXPECT_EQ(JudgeUninstall(L"C:\\users\\ZVUSER~1", true, folders, true, DeleteAccess::kAllowed,
                           sameAsProfile),
            UninstallVerdict::kUnverified);

  const std::wstring dir = ScratchDir();
  ASSERT_TRUE(CreateDirectoryW((dir + L"\\a").c_str(), nullptr));
  // The second spelling differs in case and ends in a dot component, yet opens the same directory.
  EXPECT_TRUE(OpensAsSameFolder(dir + L"\\a", dir + L"\\A\\."));
  EXPECT_FALSE(OpensAsSameFolder(dir + L"\\a", dir));
  EXPECT_FALSE(OpensAsSameFolder(dir + L"\\a", dir + L"\\missing"));
  // Equal text is not enough. Both paths have to open, so a folder that does not exist is not even
  // the same as itself.
  EXPECT_FALSE(OpensAsSameFolder(dir + L"\\missing", dir + L"\\missing"));
}

TEST(InstallLocation, DeleteAccessOfAFileInUseAndOfNone) {
  const std::wstring scratch = ScratchDir();
  const std::wstring file = scratch + L"\\uninstall.exe";
  ASSERT_TRUE(WriteBytes(file, "MZ"));
  // Held open by another without delete sharing: that says nothing about rights.
  HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(TryDeleteAccess(file), DeleteAccess::kUnknown);
  CloseHandle(held);
  // The same file answers differently once the other handle is closed, which shows that the
  // earlier answer came from sharing and not from rights.
  EXPECT_EQ(TryDeleteAccess(file), DeleteAccess::kAllowed);
  EXPECT_TRUE(FileExists(file)) << "only opened, never deleted";
  // A missing file gives unknown and not denied, since denied would ask for elevation wherever the
  // directory is.
  EXPECT_EQ(TryDeleteAccess(scratch + L"\\missing.exe"), DeleteAccess::kUnknown);
}

TEST(InstallLocation, ProtectedFoldersResolveInTheirOrder) {
  const std::vector<std::wstring> folders = ProtectedFolders();
  // Position carries meaning: the verdict table above uses the same five places, with the Windows
  // folder first and the profile last.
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
  // Registry writes below go to the redirected key and not to the user's own. The returned handle
  // is what RestoreCurrentUser needs at the end.
  HKEY redirected = RedirectCurrentUser();
  ASSERT_NE(redirected, nullptr);
  EXPECT_EQ(RegisteredInstallLocation(), L"") << "no key";
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, UninstallKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(RegisteredInstallLocation(), L"") << "no value";

  // The strings are named locals because the table keeps raw pointers into them; temporaries would
  // be gone before the loop reads them.
  const std::wstring path = L"D:\\沃澜网络\\Lirvox";
  const std::wstring unterminated = L"E:\\Apps\\Lirvox";
  // In memory this is 44 00 3A 00, so a reader that ignored the value's type would return a
  // believable drive.
  const DWORD drive = 0x003A0044;  // the bytes of "D:" read as text
  // 303 characters, well beyond MAX_PATH (260).
  const std::wstring tooLong = L"D:\\" + std::wstring(300, L'a');
  // The first zero ends the only string and the second ends the list.
  const std::wstring multi = path + L'\0' + L'\0';
  struct Case {
    const char* what;
    DWORD type;
    const void* data;
    // The registry counts bytes, two for each wchar_t. The 14-character path is 30 bytes with its
    // zero; the unterminated row leaves the zero out on purpose.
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
    // Each pass overwrites the same value with its new type and data, so nothing has to be deleted
    // in between.
    ASSERT_EQ(RegSetValueExW(key, L"InstallLocation", 0, c.type, static_cast<const BYTE*>(c.data),
                             static_cast<DWORD>(c.bytes)),
              ERROR_SUCCESS);
    EXPECT_EQ(RegisteredInstallLocation(), c.taken);
  }
  RegCloseKey(key);
  RestoreCurrentUser(redirected);
}

// Runs the real removal step on its timer. If a refused uninstall had started a removal after all,
// the planted files would really be at stake and the checks on them would notice.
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
    // The result is not checked: registering the name again in the same process fails, but the
    // class from the first time stays usable. CreateWindowExW below shows whether it is there.
    RegisterClassW(&windowClass);
    window = CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr,
                             nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    // The window goes before the files, and any timer set on it goes along.
    if (window) DestroyWindow(window);
    for (const std::wstring& path : planted) {
      // DeleteFileW fails on a read-only file, so the attributes are reset first.
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(path.c_str());
    }
    RestoreCurrentUser(redirected);
    SetupConfig.clear();
    InstallDir.clear();
    UninstallNotice = {};
  }
  // Writes a file that has to outlive the press and remembers it for TearDown. The check is an
  // EXPECT because ASSERT macros return without a value and cannot be used in a function that
  // returns one.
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
  // A directory that has an uninstall.exe, but not the running one.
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
    // Only a folder created in this pass gets a marker and is removed again at the end; one that
    // already existed is left alone. The removal lets the next row with the same plantIn create it
    // again.
    const bool madeData = CreateDirectoryW(inData.c_str(), nullptr) != FALSE;
    if (madeData) Plant(inData, L"zv_tamper_marker.txt");
    // The configuration lists the marker as an installed file, so a removal that went ahead would
    // have reason to delete it.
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
    // The page must still be 1 after the press; the elevation tests below see 3 once a removal has
    // begun.
    UninstallPage = 1;
    UninstallNotice = {};

    // Read before the press, so a notice that lasts four seconds from any moment inside it expires
    // at least 4000 ms after this tick. The unsigned subtraction also holds when the tick counter
    // wraps.
    const DWORD since = GetTickCount();
    StartUninstall(window);
    PumpFor(100);  // any removal tick would have come by now

    EXPECT_EQ(UninstallNotice.text, L"无法验证安装目录，已取消卸载");
    EXPECT_TRUE(NoticeVisible(UninstallNotice, GetTickCount()));
    EXPECT_GE(UninstallNotice.expiry - since, 4000u);
    EXPECT_EQ(UninstallPage, 1);
    EXPECT_EQ(ReadBytes(marker), "must survive");
    if (madeData) {
      EXPECT_EQ(ReadBytes(inData + L"\\zv_tamper_marker.txt"), "must survive");
    }
    // Refusing must leave the registration in place as well, or the program could no longer be
    // uninstalled through it.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, UninstallKeyPath, 0, KEY_READ, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
    if (madeData) {
      // RemoveDirectoryW only removes an empty directory, so the marker goes first. TearDown tries
      // the same path again, which then does nothing.
      DeleteFileW((inData + L"\\zv_tamper_marker.txt").c_str());
      RemoveDirectoryW(inData.c_str());
    }
  }
  EXPECT_TRUE(FileExists(foreign + L"\\uninstall.exe"));
}

#ifdef ZV_UNINSTALL_HELPER
std::wstring HelperProgram() { return LinuxPathOnDriveZ(ZV_UNINSTALL_HELPER); }
#else
// An empty path makes the fixture below skip its tests.
std::wstring HelperProgram() { return {}; }
#endif

// "继续卸载" in a stand-in uninstaller that runs from its directory and counts as not elevated
// (every process here is elevated), with the deletion attempt's answer and the consent prompt's
// outcome given: what went to the prompt, and what became of the window and the page.
struct ElevationRoadFixture : testing::Test {
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running.
    if (HelperProgram().empty()) GTEST_SKIP() << "the stand-in uninstaller is not built";
    // The space and the Chinese characters make the tests depend on correct quoting and wide
    // strings along the whole road.
    directory = ScratchDir() + L"\\Lirvox 安装";
    ASSERT_TRUE(CreateDirectoryW(directory.c_str(), nullptr));
    program = directory + L"\\uninstall.exe";
    ASSERT_TRUE(CopyFileW(HelperProgram().c_str(), program.c_str(), FALSE));
    ASSERT_TRUE(WriteBytes(directory + L"\\Lirvox.exe", "listed"));
  }
  // The report's lines as name and value.
  std::map<std::wstring, std::wstring> Press(const wchar_t* access, bool startSucceeds) {
    // Lies beside the directory and not in it, so a removal inside the directory does not reach
    // it.
    const std::wstring report = directory + L".report";
    // A report left by an earlier run must not pass for the answer of this one.
    DeleteFileW(report.c_str());
    std::wstring command = L"\"" + program + L"\" elevate \"" + directory + L"\" \"" + report +
                           L"\" " + access + (startSucceeds ? L" 1" : L" 0");
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    std::map<std::wstring, std::wstring> lines;
    // CreateProcessW may write to its command line, hence the mutable data(). If the start fails
    // the map stays empty, and looking up a name then gives an empty string.
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE,
                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process))
      return lines;
    // Starts as a failure, so an exit code that cannot be read does not count as success. A
    // program still running after the wait reports STILL_ACTIVE (259), which fails the check too.
    DWORD code = 1;
    WaitForObject(process.hProcess, 30000);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(code, 0u);
    const std::wstring text = Widen(ReadBytes(report));
    // Only lines that end in a line feed are taken. page=1 becomes the name page with the value 1,
    // and splitting at the first equals sign lets a value contain more of them.
    for (size_t start = 0, end; (end = text.find(L'\n', start)) != std::wstring::npos;
         start = end + 1) {
      const std::wstring line = text.substr(start, end - start);
      const size_t equals = line.find(L'=');
      if (equals != std::wstring::npos) lines[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return lines;
  }
  std::wstring directory, program;
};

TEST_F(ElevationRoadFixture, DeniedDeletionRestartsElevatedAndCloses) {
  auto r = Press(L"denied", true);
  EXPECT_EQ(r[L"starts"], L"1");
  EXPECT_EQ(r[L"verb"], L"runas");
  EXPECT_TRUE(SameIgnoringCase(r[L"file"], program)) << Narrow(r[L"file"]);
  EXPECT_EQ(r[L"parameters"], L"/uninstall /elevated");
  EXPECT_EQ(r[L"owner"], L"window") << "the prompt is owned by the uninstaller's window";
  EXPECT_EQ(r[L"noasync"], L"1");
  EXPECT_EQ(r[L"show"], std::to_wstring(SW_SHOWNORMAL));
  EXPECT_EQ(r[L"window"], L"destroyed");
  EXPECT_EQ(r[L"page"], L"1") << "this instance removes nothing";
  // The elevated start is only recorded, so with this instance leaving the work to it the listed
  // file must still be there.
  EXPECT_EQ(ReadBytes(directory + L"\\Lirvox.exe"), "listed");
}

TEST_F(ElevationRoadFixture, RefusedPromptLeavesANoticeForFourSeconds) {
  auto r = Press(L"denied", false);
  EXPECT_EQ(r[L"starts"], L"1");
  EXPECT_EQ(r[L"window"], L"kept");
  EXPECT_EQ(r[L"page"], L"1");
  EXPECT_EQ(r[L"notice"], L"需要管理员权限才能卸载该安装位置");
  // Four seconds from a moment inside the press: at least four from before it, at most four
  // from after it.
  EXPECT_GE(_wtoi(r[L"notice ms"].c_str()), 4000);
  EXPECT_LE(_wtoi(r[L"notice ms after the call"].c_str()), 4000);
  EXPECT_EQ(ReadBytes(directory + L"\\Lirvox.exe"), "listed");
}

TEST_F(ElevationRoadFixture, AllowedDeletionRemovesWithoutElevation) {
  // The start is set to succeed, so a prompt asked for by mistake would show up as a destroyed
  // window as well as in the count of starts.
  auto r = Press(L"allowed", true);
  EXPECT_EQ(r[L"starts"], L"0");
  EXPECT_EQ(r[L"window"], L"kept");
  EXPECT_EQ(r[L"page"], L"3") << "the removal began";
  EXPECT_EQ(r[L"notice"], L"");
  // The attempt on the real running uninstaller: its own file can be opened for deletion.
  EXPECT_EQ(r[L"real access"], L"allowed");
}

}  // namespace
