// Whole installations driven through a hidden main window and its message loop. The program
// carries the sample installer's own resources: configuration, payload and uninstaller.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/config.h"
#include "app/hit_rects.h"
#include "app/install_state.h"
#include "app/notices.h"
#include "app/ui_state.h"
#include "app/window_messages.h"
#include "install/vst3_places.h"
#include "install/file_holders.h"
#include "install/install_options.h"
#include "install/running_instance.h"
#include "install/registration.h"
#include "install/vst3_plugin.h"
#include "payload/release_manifest.h"
#include "tests/support/message_boxes.h"
#include "tests/support/test_paths.h"
#include "tests/support/tree_snapshot.h"
#include "tests/support/test_registry.h"
#include "ui/install_progress.h"
#include "ui/install_request.h"
#include "ui/request_install.h"
#include "ui/window_proc.h"
#include "uninstall/earlier_installation.h"
#include "uninstall/removal.h"

namespace {

// Each test calls this, so from the second call in a process on, RegisterClassExW fails because
// the class exists. That result is ignored: the first registration is still in force and
// CreateWindowExW uses it. Without WS_VISIBLE the window stays hidden but still receives messages.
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

// Counts and then hands the message on unchanged, so the installation proceeds as it would without
// the counter. A window procedure runs on the thread that created the window, which here is the
// test's own, so a plain int is enough.
LRESULT CALLBACK CountingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAYLOAD_READY || message == WM_PAYLOAD_FAILED) ++PayloadJobEnds;
  return WindowProc(window, message, wParam, lParam);
}

// With USERPROFILE unset the buffer stays empty and the result begins with the backslash.
std::wstring UserFolderPath(const wchar_t* relative) {
  wchar_t profile[MAX_PATH] = {};
  GetEnvironmentVariableW(L"USERPROFILE", profile, MAX_PATH);
  return std::wstring(profile) + L"\\" + relative;
}

// A missing key and a missing value both read as an empty string, so a caller cannot tell them
// apart.
std::wstring RegistryText(const wchar_t* name) {
  wchar_t value[520] = {};
  // Holds back one character of the zeroed buffer, so the text stays terminated even if the stored
  // value has no terminator of its own.
  DWORD size = sizeof(value) - sizeof(wchar_t);
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, UninstallKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return L"";
  RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  return value;
}

// Reads resource 6 of the test program itself, the bytes an installed uninstall.exe is compared
// with. The string is built with an explicit size because a program file contains zero bytes. The
// locked pointer belongs to the loaded module and is not freed.
std::string UninstallerResource() {
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(6), RT_RCDATA);
  if (!found) return {};
  const char* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
  return std::string(bytes, SizeofResource(nullptr, found));
}

// Gives each test a redirected registry, the sample's configuration, a scratch install directory
// and a window. An ASSERT that fails in SetUp skips the test body, but TearDown still runs,
// possibly with a null window.
struct InstallFlow : testing::Test {
  void SetUp() override {
    // Comes before the configuration and the window, so that the registry is already redirected
    // when an installation registers itself.
    ASSERT_NE(redirected = RedirectCurrentUser(), nullptr);
    LoadSetupConfig();
    ASSERT_EQ(ConfigGet(L"发布", L"main_exe", L""), L"Lirvox.exe") << "sample resources missing";
    // The space and the Chinese characters in the path make the tests cover quoting and
    // wide-character handling, as in the UninstallString check.
    InstallDir = ScratchDir() + L"\\沃澜 网络\\Lirvox";
    window = CreateHiddenMainWindow();
    ASSERT_NE(window, nullptr);
    MainWindow = window;
  }
  // The window goes first, so no message can reach WindowProc once the registry is restored. The
  // shortcuts and the plug-in lie outside the scratch directory and are deleted one by one, or the
  // next test would find them.
  void TearDown() override {
    DestroyWindow(window);
    MainWindow = nullptr;
    RestoreCurrentUser(redirected);
    DeleteFileW(UserFolderPath(L"Desktop\\Lirvox.lnk").c_str());
    RemoveTree(UserFolderPath(L"AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Lirvox"));
    RemoveTree(CommonPluginFolder() + L"\\Lirvox.vst3");
    RemoveDirectoryW(CommonPluginFolder().c_str());  // only when no other test left something there
  }
  bool Finished() { return UiState == 2; }
  bool BackOnWelcome() { return UiState == 0; }

  HKEY redirected = nullptr;
  HWND window = nullptr;
  // Each entry of Texts() is the box's title, a bar and its message, as the expected strings below
  // show. Entries stay in the list, so a later wait has to look for a larger count.
  MessageBoxWatcher boxes;
};

TEST_F(InstallFlow, FromTheRequestToTheFinishPage) {
  // Put in place before the request, so that no end message can slip past the counter.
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

  // Also stops at a message box, so that a failed installation is reported with its text at once
  // instead of after the full 60 seconds.
  ASSERT_TRUE(PumpUntil([&] { return Finished() || !boxes.Texts().empty(); }, 60000));
  ASSERT_TRUE(boxes.Texts().empty()) << Narrow(boxes.Texts()[0]);
  PumpFor(300);  // a second job would end about when the first did
  EXPECT_EQ(PayloadJobEnds, 1) << "one press, one payload job";
  // Unsigned subtraction gives the right elapsed time even if the tick count wraps in between.
  EXPECT_GE(GetTickCount() - start, 3500u) << "the bar takes at least 3.5 s";
  EXPECT_TRUE(InstallDone);
  EXPECT_EQ(PayloadState.load(), 1);
  EXPECT_EQ(DisplayedPercent, 100);

  for (const wchar_t* file : {L"Lirvox.exe", L"DSP\\impulses\\room.wav", L"docs\\使用说明.txt"})
    EXPECT_TRUE(FileExists(InstallDir + L"\\" + file)) << Narrow(file);
  EXPECT_TRUE(ReadBytes(InstallDir + L"\\uninstall.exe") == UninstallerResource());
  EXPECT_FALSE(FolderExists(InstallDir + L"\\ZV VST")) << "the plug-in moved to the VST3 folder";
  EXPECT_TRUE(FileExists(CommonPluginFolder() +
                         L"\\Lirvox.vst3\\Contents\\x86_64-win\\Lirvox.vst3"));
  EXPECT_EQ(RegistryText(L"InstallLocation"), InstallDir);
  // The command has to quote the program path, because the install directory contains a space.
  EXPECT_EQ(RegistryText(L"UninstallString"), L"\"" + InstallDir + L"\\uninstall.exe\" /uninstall");
  EXPECT_TRUE(FileExists(UserFolderPath(L"Desktop\\Lirvox.lnk")));
  EXPECT_TRUE(FileExists(
      UserFolderPath(L"AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Lirvox\\Lirvox.lnk")));
}

TEST_F(InstallFlow, FailedJobIsUndoneAndRetriedFromTheUnpacking) {
  CreateDesktopShortcut = false;
  ASSERT_EQ(SHCreateDirectoryExW(nullptr, InstallDir.c_str(), nullptr), ERROR_SUCCESS);
  // An uninstaller left open cannot be replaced.
  HANDLE held = CreateFileW((InstallDir + L"\\uninstall.exe").c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Share mode 0 makes other attempts to open the file fail until CloseHandle below, so the
  // installation gets as far as writing its uninstaller and fails there.
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  RequestInstall(window);
  // Waits for the box and the welcome page together, since the box can be seen before the page has
  // changed back.
  ASSERT_TRUE(PumpUntil([&] { return !boxes.Texts().empty() && BackOnWelcome(); }, 60000));
  EXPECT_EQ(boxes.Texts(), std::vector<std::wstring>{
                               L"安装失败|无法写入卸载程序。\n\n"
                               L"本次安装所做的更改已全部撤销，电脑已恢复到安装前的状态。"});
  // Everything the attempt unpacked is gone; the folder and the file that were there stay.
  EXPECT_FALSE(FileExists(InstallDir + L"\\docs\\CHANGELOG.txt"));
  EXPECT_FALSE(FolderExists(InstallDir + L"\\docs"));
  EXPECT_TRUE(FileExists(InstallDir + L"\\uninstall.exe"));
  // State 0 lets the next request unpack again, which the undo makes necessary by deleting the
  // unpacked files; state 2 would refuse it.
  EXPECT_EQ(PayloadState.load(), 0);
  CloseHandle(held);

  RequestInstall(window);
  EXPECT_EQ(UiState, 1);
  // The first attempt's box is still in the list, so only a second one means that the retry
  // failed.
  ASSERT_TRUE(PumpUntil([&] { return Finished() || boxes.Texts().size() > 1; }, 60000));
  EXPECT_EQ(boxes.Texts().size(), 1u);
  EXPECT_TRUE(FileExists(InstallDir + L"\\docs\\CHANGELOG.txt"));
  EXPECT_TRUE(ReadBytes(InstallDir + L"\\uninstall.exe") == UninstallerResource());
  EXPECT_FALSE(FileExists(UserFolderPath(L"Desktop\\Lirvox.lnk")));
}

TEST_F(InstallFlow, DirectoryThatCannotBeCreated) {
  InstallDir = L"Q:\\沃澜网络\\Lirvox";  // no such drive
  // No message loop runs in this test: the notice must be set, and the request given up, by the
  // time RequestInstall returns.
  RequestInstall(window);
  EXPECT_EQ(InstallNotice.text, L"无法创建安装目录");
  EXPECT_EQ(UiState, 0);
  EXPECT_EQ(InstallRequested.load(), 0);
  EXPECT_EQ(PayloadState.load(), 0);
}

TEST_F(InstallFlow, PayloadFailureEndsOnTheWelcomePage) {
  // Sets by hand the state of a running installation and posts the failure message itself, so the
  // handler is tested without a payload job.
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

// An earlier installation of the sample: its listed files, its uninstaller (the one this
// installer writes, with the same release list) and its registration.
struct UpgradeFlow : InstallFlow {
  // Writes the same short text into each listed file, so a test can tell by content whether a file
  // was left alone. An ASSERT in here ends only this helper; the calling test goes on.
  void PutEarlierInstallation(const std::wstring& dir, bool withUninstaller = true) {
    for (const std::wstring& entry : SplitReleaseList(ConfigGet(L"发布", L"files", L""))) {
      const std::wstring path = dir + L"\\" + entry;
      // The result is ignored because the folder often exists from an earlier entry; a folder that
      // is really missing shows up when WriteBytes fails.
      SHCreateDirectoryExW(nullptr, path.substr(0, path.rfind(L'\\')).c_str(), nullptr);
      ASSERT_TRUE(WriteBytes(path, "earlier release")) << Narrow(path);
    }
    if (withUninstaller) {
      ASSERT_TRUE(WriteBytes(dir + L"\\uninstall.exe", UninstallerResource()));
    }
  }
  void Register(const std::wstring& location) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, UninstallKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The size counts bytes and includes the terminator, as REG_SZ data should.
    RegSetValueExW(key, L"InstallLocation", 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(location.c_str()),
                   static_cast<DWORD>((location.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
  }
  // Gives the uninstaller in `dir` the release list `files`, as an earlier release's would have.
  bool GiveUninstallerList(const std::wstring& dir, const std::wstring& files) {
    // The 7 is the length of the searched text, line break and equals sign included, so the
    // configuration is kept up to the start of the file list and the rest is replaced. The text
    // has to occur in SetupConfig: otherwise npos + 7 wraps round to 6.
    const std::wstring config = SetupConfig.substr(0, SetupConfig.find(L"\nfiles=") + 7) + files +
                                L"\r\nmain_exe=Lirvox.exe\r\n";
    HANDLE update = BeginUpdateResourceW((dir + L"\\uninstall.exe").c_str(), FALSE);
    if (!update) return false;
    // Becomes true when at least one of the two languages had resource 101 to delete. The old
    // entry has to go first, or the file could hold two configurations under different languages.
    // UpdateResourceW stands on the left of the || so that it runs for both languages.
    bool changed = false;
    for (WORD language : {WORD(MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL)), WORD(0x409)})
      changed = UpdateResourceW(update, RT_RCDATA, MAKEINTRESOURCEW(101), language, nullptr, 0) ||
                changed;
    changed = UpdateResourceW(update, RT_RCDATA, MAKEINTRESOURCEW(101),
                              MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                              const_cast<wchar_t*>(config.c_str()),
                              static_cast<DWORD>(config.size() * sizeof(wchar_t))) && changed;
    // EndUpdateResourceW stands first so that the update handle is closed even when an earlier
    // step failed; FALSE writes the changes rather than discarding them.
    return EndUpdateResourceW(update, FALSE) && changed;
  }
  // Presses the install button as the user does, and waits for the finish page.
  void InstallThroughTheButton() {
    // Without the agreement the press would not start an installation. A failed ASSERT below
    // leaves only this helper, so the calling test still runs its own checks.
    LicenseAgreed = true;
    PressInstallButton(window);
    ASSERT_EQ(UiState, 1) << Narrow(InstallNotice.text);
    ASSERT_TRUE(PumpUntil([&] { return Finished() || !boxes.Texts().empty(); }, 60000));
    ASSERT_TRUE(boxes.Texts().empty()) << Narrow(boxes.Texts()[0]);
  }
};

TEST_F(UpgradeFlow, InPlaceTheFilesTheNewReleaseDropsGo) {
  PutEarlierInstallation(InstallDir);
  // The earlier release had a voice model in a folder of its own and a file in docs.
  const std::wstring files = ConfigGet(L"发布", L"files", L"");
  // The two extra entries are in the old uninstaller's list but not in the new release, so that
  // list is the only thing that marks them for removal.
  ASSERT_TRUE(GiveUninstallerList(InstallDir, files + L",legacy\\old-voice.bin,docs\\旧版说明.txt"));
  ASSERT_EQ(SHCreateDirectoryExW(nullptr, (InstallDir + L"\\legacy").c_str(), nullptr), 0);
  for (const wchar_t* old : {L"legacy\\old-voice.bin", L"docs\\旧版说明.txt"})
    ASSERT_TRUE(WriteBytes(InstallDir + L"\\" + old, "earlier release"));
  // Neither this file nor the recording below is in any list; both stand for the user's own data
  // and must survive.
  ASSERT_TRUE(WriteBytes(InstallDir + L"\\my-notes.txt", "mine"));
  ASSERT_EQ(SHCreateDirectoryExW(nullptr, (InstallDir + L"\\luyin").c_str(), nullptr), 0);
  ASSERT_TRUE(WriteBytes(InstallDir + L"\\luyin\\take1.wav", "mine"));
  // The registration in another spelling of the same directory.
  std::wstring registered = InstallDir + L"\\";
  // Together with the trailing backslash this makes the registered text differ from InstallDir, so
  // a plain string comparison could take the upgrade for a move to another directory.
  CharUpperBuffW(registered.data(), 3);
  Register(registered);

  InstallThroughTheButton();
  EXPECT_FALSE(FileExists(InstallDir + L"\\legacy\\old-voice.bin"));
  EXPECT_FALSE(FolderExists(InstallDir + L"\\legacy"));
  EXPECT_FALSE(FileExists(InstallDir + L"\\docs\\旧版说明.txt"));
  for (const std::wstring& entry : SplitReleaseList(files)) {
    if (entry.rfind(L"ZV VST", 0) == 0) continue;  // moved on to the VST3 folder
    EXPECT_NE(ReadBytes(InstallDir + L"\\" + entry), "") << Narrow(entry);
  }
  EXPECT_TRUE(ReadBytes(InstallDir + L"\\uninstall.exe") == UninstallerResource());
  EXPECT_EQ(ReadBytes(InstallDir + L"\\my-notes.txt"), "mine");
  EXPECT_EQ(ReadBytes(InstallDir + L"\\luyin\\take1.wav"), "mine");
  // The registration now carries the new spelling and not the one found there.
  EXPECT_EQ(RegistryText(L"InstallLocation"), InstallDir);
}

TEST_F(UpgradeFlow, ElsewhereTheEarlierCopyIsRemovedAsItsUninstallerWould) {
  const std::wstring earlier = ScratchDir() + L"\\Old\\Lirvox";
  PutEarlierInstallation(earlier);
  // An unlisted file keeps the old directory itself alive, while docs, which held only listed
  // files, is expected to disappear.
  ASSERT_TRUE(WriteBytes(earlier + L"\\my-notes.txt", "mine"));
  ASSERT_EQ(SHCreateDirectoryExW(nullptr, (earlier + L"\\zvrvc").c_str(), nullptr), 0);
  ASSERT_TRUE(WriteBytes(earlier + L"\\zvrvc\\voice.bin", "mine"));
  Register(earlier);

  InstallThroughTheButton();
  // The expected removals come from BuildRemovalList, not from the bare release list.
  for (const std::wstring& entry : BuildRemovalList(ConfigGet(L"发布", L"files", L"")))
    EXPECT_FALSE(FileExists(earlier + L"\\" + entry)) << Narrow(entry);
  EXPECT_FALSE(FolderExists(earlier + L"\\docs"));
  EXPECT_EQ(ReadBytes(earlier + L"\\my-notes.txt"), "mine");
  EXPECT_EQ(ReadBytes(earlier + L"\\zvrvc\\voice.bin"), "mine");
  EXPECT_TRUE(FileExists(InstallDir + L"\\Lirvox.exe"));
  EXPECT_EQ(RegistryText(L"InstallLocation"), InstallDir);
}

TEST_F(UpgradeFlow, ATamperedRegistrationRemovesNothing) {
  // A location whose uninstaller is missing; then the drive root of the scratch folders, whose
  // uninstall.exe lists a marker beside it.
  const std::wstring earlier = ScratchDir() + L"\\Old\\Lirvox";
  // Leaves out uninstall.exe, so the registered location has the right files but nothing that
  // lists them for removal.
  PutEarlierInstallation(earlier, false);
  Register(earlier);
  // The installation still has to reach the finish page: a doubtful registration only means that
  // the old files stay.
  InstallThroughTheButton();
  for (const std::wstring& entry : SplitReleaseList(ConfigGet(L"发布", L"files", L"")))
    EXPECT_EQ(ReadBytes(earlier + L"\\" + entry), "earlier release") << Narrow(entry);

  const std::wstring root = L"C:\\", marker = L"zv_upgrade_flow_marker.txt";
  ASSERT_TRUE(WriteBytes(root + marker, "must survive"));
  ASSERT_TRUE(WriteBytes(root + L"uninstall.exe", UninstallerResource()));
  const bool listed = GiveUninstallerList(L"C:", marker);
  // A new directory on another drive, so that only the refusal of the root protects the marker.
  const std::wstring elsewhere = BuildPath(L"tests");
  // Called directly instead of through the button, in the order in which they depend on each
  // other: the first takes note of the old location, the second removes what is left there.
  NoteEarlierInstallation(root, elsewhere);
  RemoveEarlierLeftovers(elsewhere, ConfigGet(L"发布", L"files", L""));
  EXPECT_EQ(ReadBytes(root + marker), "must survive");
  EXPECT_TRUE(FileExists(root + L"uninstall.exe"));
  DeleteFileW((root + marker).c_str());
  DeleteFileW((root + L"uninstall.exe").c_str());
  // If the list had not been written, the marker would have survived for the wrong reason and the
  // test would prove nothing.
  EXPECT_TRUE(listed);
}

// Starts a copy of the sample's main program at `path` and waits until it runs from there.
struct RunningProgram {
  // An early return leaves `started` false, so a test has to check that member before it relies on
  // the program.
  explicit RunningProgram(const std::wstring& path) {
    // FALSE allows overwriting, so the placeholder text that PutEarlierInstallation wrote as
    // Lirvox.exe gives way to a program that can run.
    if (!CopyFileW(BuildPath(L"sample\\release\\Lirvox.exe").c_str(), path.c_str(), FALSE)) return;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    // CreateProcessW may write into the command line, so it gets a modifiable buffer; the quotes
    // keep a path with spaces in one piece.
    std::wstring command = L"\"" + path + L"\"";
    if (!CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
      return;
    CloseHandle(process.hThread);
    started = WaitUntil([&] { return AnyProgramInUse({path}); }, 60000, 20);
  }
  ~RunningProgram() { Stop(); }
  // May be called twice: the handle is cleared at the end, so the destructor does nothing after an
  // explicit Stop.
  void Stop() {
    if (!process.hProcess) return;
    TerminateProcess(process.hProcess, 0);
    // TerminateProcess returns before the process is gone, and until then its program file stays
    // in use.
    WaitForSingleObject(process.hProcess, 60000);
    CloseHandle(process.hProcess);
    process.hProcess = nullptr;
  }
  PROCESS_INFORMATION process = {};
  bool started = false;
};

TEST_F(UpgradeFlow, ARunningEarlierCopyIsNeitherInstalledOverNorRemoved) {
  const std::wstring earlier = ScratchDir() + L"\\Old\\Lirvox";
  PutEarlierInstallation(earlier);
  Register(earlier);
  {
    // Lives only in this block: its destructor ends the program, and the second press below
    // depends on that to get past the check for a running copy.
    RunningProgram program(earlier + L"\\Lirvox.exe");
    ASSERT_TRUE(program.started);
    LicenseAgreed = true;
    PressInstallButton(window);
    EXPECT_EQ(UiState, 0);
    EXPECT_EQ(InstallNotice.text, L"Lirvox正在运行，请先关闭后再安装：" + earlier);
  }

  // Started once the installation runs: the earlier copy stays whole, and the finish page says so.
  EarlierCopyKept = false;
  PressInstallButton(window);
  ASSERT_EQ(UiState, 1) << Narrow(InstallNotice.text);
  // Starts only after the press has been accepted, so the check made at the press cannot see it
  // and the removal step has to notice the program by itself.
  RunningProgram program(earlier + L"\\Lirvox.exe");
  ASSERT_TRUE(program.started);
  ASSERT_TRUE(PumpUntil([&] { return Finished() || !boxes.Texts().empty(); }, 60000));
  ASSERT_TRUE(boxes.Texts().empty()) << Narrow(boxes.Texts()[0]);
  EXPECT_TRUE(EarlierCopyKept);
  for (const std::wstring& entry : SplitReleaseList(ConfigGet(L"发布", L"files", L""))) {
    if (entry == L"Lirvox.exe") continue;  // the running copy
    EXPECT_EQ(ReadBytes(earlier + L"\\" + entry), "earlier release") << Narrow(entry);
  }
  EXPECT_TRUE(FileExists(earlier + L"\\uninstall.exe"));
  EXPECT_EQ(RegistryText(L"InstallLocation"), InstallDir);
  program.Stop();
  // The flag is a global and would otherwise carry over into later tests.
  EarlierCopyKept = false;
}

TEST_F(UpgradeFlow, InPlaceAFileThatCannotBeReplacedFailsTheInstallationAndIsNamed) {
  PutEarlierInstallation(InstallDir);
  Register(InstallDir);
  // Of the new file's size, so that only the failed write can tell the old bytes from the new.
  const std::wstring relative = L"docs\\CHANGELOG.txt", held = InstallDir + L"\\" + relative;
  const std::string old(ReadBytes(BuildPath(L"sample\\release\\") + relative).size(), 'o');
  ASSERT_TRUE(WriteBytes(held, old));
  // Taken before the file is opened, because share mode 0 would keep the snapshot from reading it;
  // for the same reason the handle is closed before the second snapshot.
  const Snapshot before = TakeSnapshot({InstallDir}, UninstallKeyPath);
  HANDLE open = CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(open, INVALID_HANDLE_VALUE);
  // Replaces the query for the program that holds a file, so the name in the message is known in
  // advance. It answers only for the held file; any other path gets an empty name.
  FileHolderQuery = [](const std::wstring& path) {
    return path.find(L"CHANGELOG") != std::wstring::npos ? std::wstring(L"记事本") : std::wstring();
  };
  LicenseAgreed = true;
  PressInstallButton(window);
  ASSERT_TRUE(PumpUntil([&] { return Finished() || !boxes.Texts().empty(); }, 60000));
  // Put back before the ASSERT below, which could leave the test early with the replacement still
  // in place.
  FileHolderQuery = FileHolderName;
  CloseHandle(open);
  EXPECT_FALSE(Finished());
  ASSERT_EQ(boxes.Texts().size(), 1u);
  EXPECT_EQ(boxes.Texts()[0], L"安装失败|无法写入文件：docs\\CHANGELOG.txt（正被 记事本 使用，请关闭后重新安装）\n\n"
                              L"本次安装所做的更改已全部撤销，电脑已恢复到安装前的状态。");
  // The earlier installation as it was, byte for byte, its registration included.
  EXPECT_EQ(SnapshotDifference(before, TakeSnapshot({InstallDir}, UninstallKeyPath)), "");
  EXPECT_FALSE(InstallDone);
}

// Only a sharing violation brings in the holder, with a general wording when its name is empty.
// Both disk-full codes share one text, and an error without a wording of its own gives just the
// file name.
TEST(UnwrittenFiles, TheNoticeNamesTheFileAndWhatHoldsIt) {
  struct Case {
    const wchar_t* holder;
    DWORD error;
    const wchar_t* text;
  } cases[] = {
      {L"记事本", ERROR_SHARING_VIOLATION, L"无法写入文件：a\\b.dll（正被 记事本 使用，请关闭后重新安装）"},
      {L"", ERROR_SHARING_VIOLATION, L"无法写入文件：a\\b.dll（正被其他程序使用，请关闭后重新安装）"},
      {L"", ERROR_ACCESS_DENIED, L"无法写入文件：a\\b.dll（没有写入权限）"},
      {L"", ERROR_DISK_FULL, L"无法写入文件：a\\b.dll（磁盘空间不足）"},
      {L"", ERROR_HANDLE_DISK_FULL, L"无法写入文件：a\\b.dll（磁盘空间不足）"},
      {L"", ERROR_GEN_FAILURE, L"无法写入文件：a\\b.dll"},
  };
  for (const Case& c : cases) EXPECT_EQ(UnwrittenFileText(L"a\\b.dll", c.holder, c.error), c.text);
  // Wine's Restart Manager lists no holder; the query must still answer.
  EXPECT_EQ(FileHolderName(BuildPath(L"sample\\LirvoxSetup.exe")), L"");
}

}  // namespace
