/*
 * Checks the removal half of the uninstaller in two ways: table tests of the pure functions that
 * build the list, pace it and order the emptied folders, then removals against real files in a
 * scratch directory. A fixture case fills the config text and puts files in place, then mostly
 * calls RunRemoval, which starts the removal on a hidden window and pumps messages until the done
 * page. The window procedure runs each tick and records it in file-scope vectors, which the cases
 * read afterwards. InstallDir, SetupConfig and the page number are globals shared with the product
 * code, so SetUp must set them up before a case and TearDown resets them.
 */
#include "uninstall/removal.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include "app/config.h"
#include "app/install_state.h"
#include "app/ui_state.h"
#include "install/registration.h"
#include "tests/support/message_boxes.h"
#include "tests/support/test_links.h"
#include "tests/support/test_paths.h"
#include "tests/support/test_registry.h"
#include "uninstall/cleanup_script.h"

namespace {

using List = std::vector<std::wstring>;

// Entries are split at commas and trimmed of spaces and tabs. A repeat that differs only in case
// is dropped and the first spelling wins, so "Lirvox.exe,LIRVOX.EXE" gives one entry. The
// uninstaller comes last unless the value already names it, in which case it keeps its place and
// spelling. Paths with a drive, a leading, doubled or trailing separator, or a "." or ".." part
// are dropped without affecting their neighbours.
TEST(RemovalList, TrimsSkipsAndDeduplicates) {
  struct Case {
    const wchar_t* files;
    List list;
  } cases[] = {
      {L"", {L"uninstall.exe"}},
      {L" , ,\t", {L"uninstall.exe"}},
      {L" a.txt ,\tDSP\\x.bin\t,,b/c.txt", {L"a.txt", L"DSP\\x.bin", L"b/c.txt", L"uninstall.exe"}},
      {L"Lirvox.exe,LIRVOX.EXE,lirvox.exe", {L"Lirvox.exe", L"uninstall.exe"}},
      {L"docs\\说明.txt,DOCS\\说明.TXT", {L"docs\\说明.txt", L"uninstall.exe"}},
      {L"Uninstall.EXE,a.txt", {L"Uninstall.EXE", L"a.txt"}},
      {L"..\\out.txt,a\\..\\..\\out.txt,C:\\out.txt,C:out.txt,\\out.txt,/out.txt,a\\\\b,a\\,"
       L".\\a,a/./b,ok.txt",
       {L"ok.txt", L"uninstall.exe"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.files));
    EXPECT_EQ(BuildRemovalList(c.files), c.list);
  }
}

// Partial periods earn nothing: 59 ms holds one whole period and allows 8, 1000 ms holds 33 and
// allows 264. In the wrap row the unsigned difference is 0x30, or 48 ms, so a removal that spans
// the tick counter's wrap is still paced normally.
TEST(RemovalList, AllowanceIsEightPerWhole30Milliseconds) {
  const struct {
    DWORD since;
    size_t allowed;
  } cases[] = {{0, 0}, {29, 0}, {30, 8}, {59, 8}, {60, 16}, {1000, 264},
               {DWORD(0x00000020) - DWORD(0xFFFFFFF0), 8}};  // across the tick counter's wrap
  for (const auto& c : cases) EXPECT_EQ(RemovalAllowance(c.since), c.allowed) << c.since;
}

TEST(RemovalList, DataFoldersAndEmptiedFolderOrder) {
  EXPECT_EQ(DataFolderNames(), (List{L"DSP", L"luyin", L"zvrvc"}));
  // Files are taken from last to first, and each gives its parent folders from the deepest up. "a"
  // comes twice on purpose: after "a\d" it may still hold "a\b", so it needs another try once
  // "a\b" has gone. "top.txt" has no parent and adds nothing.
  EXPECT_EQ(EmptiedFolderCandidates({L"top.txt", L"a\\b\\c.txt", L"x/y.txt", L"a\\d/e\\f.txt"}),
            (List{L"a\\d/e", L"a\\d", L"a", L"x", L"a\\b", L"a"}));
  // A file directly in the installation directory yields no candidate, so that directory is never
  // offered here as an emptied folder.
  EXPECT_EQ(EmptiedFolderCandidates({L"uninstall.exe"}), List{});
}

// The path must use a backslash before its last part, since that is where the parent folder is cut
// off. A failed assertion returns from this helper but not from the calling test.
void Put(const std::wstring& path, const std::string& bytes, DWORD attributes = 0) {
  SHCreateDirectoryExW(nullptr, path.substr(0, path.rfind(L'\\')).c_str(), nullptr);
  ASSERT_TRUE(WriteBytes(path, bytes)) << Narrow(path);
  // Attributes come after the write because a file that is already read-only could not be opened
  // for writing. Zero leaves them as they are.
  if (attributes) {
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), attributes));
  }
}

// Works for files and folders alike. For a folder link it looks at the link itself, not at its
// target.
bool Gone(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES;
}

std::wstring UserFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}

// Progress after each removal tick, the deletions the time allowed just before and just after
// it, and whether it ended within the tick's time budget, recorded by the test window.
std::vector<float> TickProgress;
// The first number is the least a tick should have reached and the second the most it may have
// reached. The three vectors grow together, so one index means the same tick in each.
std::vector<std::pair<size_t, size_t>> TickAllowed;
std::vector<bool> TickInBudget;

LRESULT CALLBACK RemovalWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_TIMER && wparam == kRemovalTimer) {
    // The allowance keeps growing with time, so it is capped at the list's length to stay
    // comparable with the number of entries handled.
    const auto allowed = [] {
      return std::min(RemovalAllowance(GetTickCount() - RemovalStartTick), RemovalList.size());
    };
    // Sampled before the step and again after it: whenever RemovalStep reads the clock in between,
    // its own allowance lies within the two values.
    const size_t before = allowed();
    const DWORD start = GetTickCount();
    RemovalStep(window);
    TickInBudget.push_back(GetTickCount() - start < kRemovalTickBudgetMs);
    TickProgress.push_back(RemovalProgress);
    TickAllowed.push_back({before, allowed()});
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// One removal against real files, driven by the removal timer of a hidden window.
struct RemovalFixture : testing::Test {
  void SetUp() override {
    scratch = ScratchDir();
    InstallDir = scratch + L"\\沃澜 网络\\Lirvox";
    SHCreateDirectoryExW(nullptr, InstallDir.c_str(), nullptr);
    // Done before a case can create or delete the uninstall key, so the user's real key is not
    // touched.
    redirected = RedirectCurrentUser();
    ASSERT_NE(redirected, nullptr);
    // Names of this case's own, for the shortcuts in the user's real folders.
    shortcutName =
        L"ZvRemoval " + Widen(testing::UnitTest::GetInstance()->current_test_info()->name());
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = RemovalWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"ZvRemovalTestWnd";
    // The result is not checked because the class stays registered for the life of the process and
    // a second case's call fails harmlessly. The assertion on the window catches a real failure.
    RegisterClassW(&windowClass);
    window = CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr,
                             nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    // These vectors outlive the fixture, so ticks of an earlier case would otherwise be counted in
    // this one.
    TickProgress.clear();
    TickAllowed.clear();
    TickInBudget.clear();
    UninstallPage = 1;
    CleanupPending = false;
  }
  // Also runs when an assertion in SetUp failed, so the window may still be null here.
  void TearDown() override {
    if (window) DestroyWindow(window);
    for (const std::wstring& link : links) RemoveFolderLink(link);
    RestoreCurrentUser(redirected);
    SetupConfig.clear();
    InstallDir.clear();
    UninstallPage = 0;
  }
  // Must come before RunRemoval. The value goes in as written, commas included, so a case controls
  // the exact text that is parsed. The desktop shortcut and the Start menu folder share this
  // case's name.
  void Configure(const std::wstring& files) {
    SetupConfig = L"\uFEFF[发布]\r\nfiles=" + files + L"\r\n[快捷方式]\r\ndesktop_name=" +
                  shortcutName + L"\r\nstart_menu=" + shortcutName + L"\r\n";
  }
  void Register() {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, UninstallKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The byte count includes the terminating null, as REG_SZ requires: 10 characters are stored
    // as 22 bytes.
    RegSetValueExW(key, L"InstallLocation", 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(InstallDir.c_str()),
                   static_cast<DWORD>((InstallDir.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
  }
  bool KeyExists() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, UninstallKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
      return false;
    RegCloseKey(key);
    return true;
  }
  // BeginRemoval, then the timer until the done page (bounded).
  void RunRemoval() {
    // No message has been pumped when the next two checks run, so they see the state before the
    // first tick.
    BeginRemoval(window);
    EXPECT_EQ(UninstallPage, 3);
    EXPECT_EQ(RemovalProgress, 0.0f);
    PumpUntil([] { return UninstallPage == 4; }, 10000);
    // Ends this helper only; the calling test goes on to its own checks after a timeout.
    ASSERT_EQ(UninstallPage, 4);
    EXPECT_EQ(RemovalProgress, 1.0f);
    EXPECT_TRUE(CleanupPending);
    // The subtraction is unsigned, so a DoneSince later than the current tick would wrap to a huge
    // value and fail as well.
    EXPECT_LE(GetTickCount() - DoneSince, 10000u);
  }
  // A non-empty folder outside the installation directory that a link points to (an empty
  // target would meet a Wine fault that removes the target together with the link).
  std::wstring Outside() {
    const std::wstring target = scratch + L"\\outside";
    Put(target + L"\\keep.txt", "must survive");
    Put(target + L"\\deeper\\keep.txt", "must survive too");
    return target;
  }
  void ExpectOutsideIntact() {
    EXPECT_EQ(ReadBytes(scratch + L"\\outside\\keep.txt"), "must survive");
    EXPECT_EQ(ReadBytes(scratch + L"\\outside\\deeper\\keep.txt"), "must survive too");
  }
  bool Link(const std::wstring& link, const std::wstring& target) {
    // Noted before the attempt, so TearDown also covers a link whose creation reported failure.
    links.push_back(link);
    return MakeFolderLink(link, target);
  }

  std::wstring scratch, shortcutName;
  HKEY redirected = nullptr;
  HWND window = nullptr;
  std::vector<std::wstring> links;
};

TEST_F(RemovalFixture, RemovesListedFilesDataFoldersEmptiedFoldersKeyAndDirectory) {
  Configure(L" Lirvox.exe ,,docs\\使用说明.txt, DOCS\\使用说明.TXT ,"
            L"ZV VST/Lirvox.vst3/Contents/x.vst3,DSP\\presets\\Studio.json,lang\\zh-CN.ini");
  Register();
  Put(InstallDir + L"\\Lirvox.exe", "p");
  Put(InstallDir + L"\\uninstall.exe", "u");
  Put(InstallDir + L"\\docs\\使用说明.txt", "d");
  Put(InstallDir + L"\\ZV VST\\Lirvox.vst3\\Contents\\x.vst3", "v");
  Put(InstallDir + L"\\DSP\\presets\\Studio.json", "s");
  Put(InstallDir + L"\\DSP\\user\\mine.json", "not listed, in a data folder");
  Put(InstallDir + L"\\luyin\\take 1.wav", "recording");
  Put(InstallDir + L"\\zvrvc\\models\\voice.pth", "model");
  Put(InstallDir + L"\\lang\\zh-CN.ini", "l");

  RunRemoval();
  EXPECT_TRUE(Gone(InstallDir));
  EXPECT_FALSE(KeyExists());
  EXPECT_TRUE(FolderExists(scratch + L"\\沃澜 网络"));  // nothing above the directory
  // Five entries and uninstall.exe: one batch, then the timer is gone.
  ASSERT_FALSE(TickProgress.empty());
  EXPECT_EQ(TickProgress.back(), 1.0f);
  const size_t ticks = TickProgress.size();
  // Leaves time for a timer that was not stopped to fire; its tick would be dispatched below and
  // lengthen TickProgress.
  Sleep(100);
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  EXPECT_EQ(TickProgress.size(), ticks);
}

// Each tick deletes what the time since the start allows (8 per 30 ms), however late it comes,
// unless its deletions take longer than its budget.
TEST_F(RemovalFixture, EightFilesPer30Milliseconds) {
  std::wstring files;
  // The trailing comma leaves an empty entry, which is skipped. With the uninstaller the list has
  // 18 entries, so it needs three periods: 8, 16, then the last 2.
  for (int i = 0; i < 17; ++i) files += L"f" + std::to_wstring(i) + L".txt,";
  Configure(files);
  for (int i = 0; i < 17; ++i) Put(InstallDir + L"\\f" + std::to_wstring(i) + L".txt", "x");
  RunRemoval();
  ASSERT_EQ(TickProgress.size(), TickAllowed.size());
  for (size_t i = 0; i < TickProgress.size(); ++i) {
    // Progress is the handled share of the 18 entries, so 8 done reads as about 0.444 and rounds
    // back to 8. The uninstaller counts although no such file was created.
    const size_t deleted = static_cast<size_t>(TickProgress[i] * 18 + 0.5f);
    // Slow deletions (a busy machine) may end a tick early; the next one goes on.
    if (TickInBudget[i]) {
      EXPECT_GE(deleted, TickAllowed[i].first) << "tick " << i;
    }
    EXPECT_LE(deleted, TickAllowed[i].second) << "tick " << i;
  }
  EXPECT_EQ(TickProgress.back(), 1.0f);
  EXPECT_TRUE(Gone(InstallDir));
}

TEST_F(RemovalFixture, EmptyFilesValueTakesOneTick) {
  Configure(L"");
  RunRemoval();
  EXPECT_EQ(RemovalList, List{L"uninstall.exe"});
  // One entry fits well within the first allowance of 8, so progress goes from 0 to 1 in a single
  // tick, even though the file does not exist.
  EXPECT_EQ(TickProgress, std::vector<float>{1.0f}) << "the first tick finishes";
}

TEST_F(RemovalFixture, UnlistedAndUnsafeStayReadOnlyKeepsItsDataFolder) {
  Configure(L"a.txt,..\\outside.txt,\\outside.txt,sub\\..\\..\\outside.txt");
  Put(InstallDir + L"\\a.txt", "a");
  // Sits one level above the installation directory, exactly where "..\outside.txt" and
  // "sub\..\..\outside.txt" would lead if they were not dropped from the list.
  Put(scratch + L"\\沃澜 网络\\outside.txt", "must survive");
  Put(InstallDir + L"\\unlisted.txt", "left to the script");
  Put(InstallDir + L"\\user folder\\keep.txt", "k");
  // Windows refuses to delete a read-only file, so this one stays and keeps "DSP" in place. The
  // checks below show that the failure does not stop its siblings from going.
  Put(InstallDir + L"\\DSP\\locked.bin", "read-only", FILE_ATTRIBUTE_READONLY);
  Put(InstallDir + L"\\DSP\\other.bin", "o");
  Put(InstallDir + L"\\DSP\\sub\\x.bin", "x");

  RunRemoval();
  EXPECT_EQ(ReadBytes(scratch + L"\\沃澜 网络\\outside.txt"), "must survive");
  EXPECT_TRUE(Gone(InstallDir + L"\\a.txt"));
  EXPECT_EQ(ReadBytes(InstallDir + L"\\unlisted.txt"), "left to the script");
  EXPECT_EQ(ReadBytes(InstallDir + L"\\user folder\\keep.txt"), "k");
  EXPECT_EQ(ReadBytes(InstallDir + L"\\DSP\\locked.bin"), "read-only");
  EXPECT_TRUE(Gone(InstallDir + L"\\DSP\\other.bin"));
  EXPECT_TRUE(Gone(InstallDir + L"\\DSP\\sub"));
  SetFileAttributesW((InstallDir + L"\\DSP\\locked.bin").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Three roads could lead outside: a data folder that is itself a link, a link inside a real data
// folder, and a listed path that passes through a link.
TEST_F(RemovalFixture, LinksAreNeverFollowed) {
  Configure(L"bin\\keep.txt,bin\\deeper\\keep.txt,luyin\\link\\keep.txt");
  const std::wstring target = Outside();
  Put(InstallDir + L"\\luyin\\take.wav", "w");
  if (!Link(InstallDir + L"\\DSP", target) || !Link(InstallDir + L"\\luyin\\link", target) ||
      !Link(InstallDir + L"\\bin", target))
    GTEST_SKIP() << "no folder link can be made here";
  // Proves that the listed path really reaches the outside file; without this its survival would
  // show nothing.
  ASSERT_EQ(ReadBytes(InstallDir + L"\\bin\\keep.txt"), "must survive");

  RunRemoval();
  ExpectOutsideIntact();
  EXPECT_TRUE(Gone(InstallDir + L"\\luyin\\take.wav"));
  if (!UnderWine()) {
    // Removed as links; "bin" is no emptied folder of ours and stays, with the directory.
    EXPECT_TRUE(Gone(InstallDir + L"\\DSP"));
    EXPECT_TRUE(Gone(InstallDir + L"\\luyin"));
  }
  EXPECT_TRUE(IsFolderLink(InstallDir + L"\\bin"));
}

// The directory itself may be a link (to the folder that really holds the installation): the
// location check proved it holds the running uninstaller, so the removal works through it,
// but a link found inside is still never entered, and the link itself is left to the script.
TEST_F(RemovalFixture, DirectoryThatIsALinkIsEmptiedThroughItButNoLinkInside) {
  const std::wstring real = scratch + L"\\真实目录";
  Put(real + L"\\Lirvox.exe", "p");
  Put(real + L"\\docs\\使用说明.txt", "d");
  Put(real + L"\\DSP\\presets\\user.json", "data");
  Put(real + L"\\unlisted.txt", "left to the script");
  const std::wstring target = Outside();
  Configure(L"Lirvox.exe,docs\\使用说明.txt,bin\\keep.txt");
  // SetUp made a real folder under this name. It is still empty, so it can be removed to free the
  // name for the link.
  RemoveDirectoryW(InstallDir.c_str());
  if (!Link(InstallDir, real) || !Link(real + L"\\bin", target) ||
      !Link(real + L"\\luyin", target))
    GTEST_SKIP() << "no folder link can be made here";

  RunRemoval();
  EXPECT_TRUE(Gone(real + L"\\Lirvox.exe"));
  EXPECT_TRUE(Gone(real + L"\\docs"));
  EXPECT_TRUE(Gone(real + L"\\DSP"));
  EXPECT_EQ(ReadBytes(real + L"\\unlisted.txt"), "left to the script");
  ExpectOutsideIntact();
  EXPECT_TRUE(IsFolderLink(real + L"\\bin"));
  EXPECT_TRUE(IsFolderLink(InstallDir)) << "removed by the cleanup script after uninstall.exe";
  links.insert(links.begin(), {real + L"\\bin", real + L"\\luyin"});
}

TEST_F(RemovalFixture, ShortcutsGoAStartMenuFolderWithAUserFileStays) {
  Configure(L"");
  const std::wstring desktop = UserFolder(CSIDL_DESKTOPDIRECTORY) + L"\\" + shortcutName + L".lnk";
  const std::wstring menu = UserFolder(CSIDL_PROGRAMS) + L"\\" + shortcutName;
  Put(desktop, "link");
  // These files hold plain text rather than shortcut data, so the case shows that they are removed
  // by name.
  Put(menu + L"\\" + shortcutName + L".lnk", "link");
  Put(menu + L"\\卸载" + shortcutName + L".lnk", "link");
  Put(menu + L"\\我的笔记.txt", "the user's");

  RunRemoval();
  EXPECT_TRUE(Gone(desktop));
  EXPECT_TRUE(Gone(menu + L"\\" + shortcutName + L".lnk"));
  EXPECT_TRUE(Gone(menu + L"\\卸载" + shortcutName + L".lnk"));
  EXPECT_EQ(ReadBytes(menu + L"\\我的笔记.txt"), "the user's");
  // This folder is in the user's real Start menu, outside the scratch directory, so the case has
  // to clear it itself.
  RemoveTree(menu);
}

TEST_F(RemovalFixture, StartMenuFolderWithOnlyTheShortcutsGoes) {
  const std::wstring folder = scratch + L"\\开始菜单\\Lirvox";
  Put(folder + L"\\Lirvox.lnk", "link");
  Put(folder + L"\\卸载Lirvox.lnk", "link");
  Put(folder + L"\\Other.lnk", "someone else's");
  RemoveStartMenuFolder(folder, L"Lirvox");
  EXPECT_EQ(ReadBytes(folder + L"\\Other.lnk"), "someone else's");
  DeleteFileW((folder + L"\\Other.lnk").c_str());
  // Only one of the two shortcuts is put back, so this call also shows that a missing one does not
  // keep the folder from going.
  Put(folder + L"\\Lirvox.lnk", "link");
  RemoveStartMenuFolder(folder, L"Lirvox");
  EXPECT_TRUE(Gone(folder));
  RemoveStartMenuFolder(folder, L"Lirvox");  // nothing left: nothing happens
  EXPECT_TRUE(FolderExists(scratch + L"\\开始菜单"));
}

TEST_F(RemovalFixture, MissingKeyStillReachesTheDonePage) {
  Configure(L"a.txt");
  Put(InstallDir + L"\\a.txt", "a");
  ASSERT_FALSE(KeyExists());
  RunRemoval();
  EXPECT_TRUE(Gone(InstallDir));
}

TEST_F(RemovalFixture, KeyWithSubkeysStays) {
  Configure(L"");
  Register();
  HKEY sub = nullptr;
  // A plain registry key deletion refuses a key that has subkeys. The key surviving shows that the
  // removal does not delete recursively, and RunRemoval shows that the refusal does not hold up
  // the done page.
  const std::wstring subkey = std::wstring(UninstallKeyPath) + L"\\Extra";
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, subkey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &sub, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(sub);
  RunRemoval();
  EXPECT_TRUE(KeyExists());
}

TEST_F(RemovalFixture, NotRunningFromTheDirectoryWritesNoScript) {
  Configure(L"");
  RunRemoval();
  EXPECT_FALSE(CleanupScriptStarted);
  // The script's folder depends on whether the process is elevated, so both are checked. Its name
  // is built from this process's ID.
  EXPECT_TRUE(Gone(CleanupScriptFolder(false) + CleanupScriptName(GetCurrentProcessId())));
  EXPECT_TRUE(Gone(CleanupScriptFolder(true) + CleanupScriptName(GetCurrentProcessId())));
}

}  // namespace
