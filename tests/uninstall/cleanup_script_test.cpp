#include "uninstall/cleanup_script.h"

#include <windows.h>
#include <shlobj.h>

#include <functional>

#include <gtest/gtest.h>

#include "app/install_state.h"
#include "install/registration.h"
#include "tests/support/machine_pace.h"
#include "tests/support/test_links.h"
#include "tests/support/test_paths.h"
#include "uninstall/uninstall_start.h"

namespace {

// The 21 lines for D = C:\Program Files\沃澜 网络\Lirvox 变声, in code page 936.
const char kExpectedScript[] =
    "@echo off\r\n"
    "chcp 936 >nul\r\n"
    "setlocal enabledelayedexpansion\r\n"
    "cd /d %SystemRoot%\\System32\r\n"
    "set RETRY=600\r\n"
    "set FAST=600\r\n"
    ":retry\r\n"
    "del /f /q \"C:\\Program Files\\\xCE\xD6\xC0\xBD \xCD\xF8\xC2\xE7\\Lirvox \xB1\xE4\xC9\xF9"
    "\\*\" 2>nul\r\n"
    "rd \"C:\\Program Files\\\xCE\xD6\xC0\xBD \xCD\xF8\xC2\xE7\\Lirvox \xB1\xE4\xC9\xF9\" 2>nul\r\n"
    "if not exist \"C:\\Program Files\\\xCE\xD6\xC0\xBD \xCD\xF8\xC2\xE7\\Lirvox \xB1\xE4\xC9\xF9"
    "\\uninstall.exe\" goto done\r\n"
    "set /a RETRY-=1\r\n"
    "if !RETRY! LEQ 0 goto done\r\n"
    "if !FAST! GTR 0 (\r\n"
    "  set /a FAST-=1\r\n"
    "  ping -n 1 127.0.0.1 >nul\r\n"
    ") else (\r\n"
    "  ping -n 2 127.0.0.1 >nul\r\n"
    ")\r\n"
    "goto retry\r\n"
    ":done\r\n"
    "del \"%~f0\" 2>nul\r\n";

// The same bytes whatever the ANSI code page: these cases run once more in a process whose
// code page is a western one (see CMakeLists.txt).
TEST(CleanupScriptText, IsTheFixedScriptInCodePage936) {
  std::string bytes;
  ASSERT_TRUE(CleanupScriptBytes(CleanupScriptText(L"C:\\Program Files\\沃澜 网络\\Lirvox 变声"),
                                 &bytes));
  // The lengths must match as well, so a terminating zero counted into the bytes would fail here.
  EXPECT_EQ(bytes, std::string(kExpectedScript));
}

TEST(CleanupScriptText, PassesAreTheScriptsBudget) {
  EXPECT_EQ(CleanupScriptText(L"D:\\Lirvox"), CleanupScriptText(L"D:\\Lirvox", false, 600));
  // With 3, RETRY falls to 2, 1 and 0 after successive delete attempts, and the loop leaves at 0:
  // three attempts with two pauses between them.
  const std::wstring text = CleanupScriptText(L"D:\\Lirvox", false, 3);
  EXPECT_NE(text.find(L"\r\nset RETRY=3\r\nset FAST=3\r\n:retry\r\n"), std::wstring::npos);
  EXPECT_EQ(CleanupScriptPasses, 600u) << "the product's scripts make 600 passes";
}

TEST(CleanupScriptText, NamesTheDirectoryExactlyAsGiven) {
  // A trailing backslash is kept, not trimmed.
  const std::wstring text = CleanupScriptText(L"D:\\Lirvox\\");
  // The script adds its own separator, so a directory ending in a backslash shows two before the
  // asterisk.
  EXPECT_NE(text.find(L"del /f /q \"D:\\Lirvox\\\\*\" 2>nul\r\n"), std::wstring::npos);
  EXPECT_NE(text.find(L"rd \"D:\\Lirvox\\\" 2>nul\r\n"), std::wstring::npos);
  EXPECT_NE(text.find(L"if not exist \"D:\\Lirvox\\\\uninstall.exe\" goto done\r\n"),
            std::wstring::npos);
}

TEST(CleanupScriptText, LinkGoesOnlyAfterTheUninstaller) {
  const std::wstring plain = CleanupScriptText(L"D:\\Apps\\Lirvox");
  const std::wstring link = CleanupScriptText(L"D:\\Apps\\Lirvox", true);
  const std::wstring rd = L"rd \"D:\\Apps\\Lirvox\" 2>nul\r\n";
  // rd on a link removes the link even while its target is full. uninstall.exe would then look
  // gone through the vanished path and end the loop with the file still in the real folder. A
  // plain directory needs no such guard, because rd fails on it until it is empty.
  const std::wstring guarded = L"if not exist \"D:\\Apps\\Lirvox\\uninstall.exe\" " + rd;
  EXPECT_EQ(plain.find(guarded), std::wstring::npos);
  std::wstring expected = plain;
  // If the rd line were missing, find would return npos and replace would throw, so the test
  // cannot pass by accident.
  expected.replace(expected.find(rd), rd.size(), guarded);
  EXPECT_EQ(link, expected) << "only the rd line differs";
}

// In a batch file cmd expands percent signs even inside quotes, and the script turns on delayed
// expansion, which does the same to exclamation marks. A script naming such a directory could act
// on another path. A caret on its own stays literal within quotes.
TEST(CleanupScriptText, DirectoriesCmdWouldRewriteGetNoScript) {
  struct Case {
    const wchar_t* directory;
    bool nameable;
  } cases[] = {
      {L"D:\\Lirvox", true},
      {L"D:\\a & b (x86) ^c", true},  // literal inside quotes without delayed-expansion marks
      {L"D:\\100%\\Lirvox", false},
      {L"D:\\%TEMP%", false},
      {L"D:\\Hey!\\Lirvox", false},
      {L"D:\\a^!b", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.directory));
    EXPECT_EQ(ScriptCanName(c.directory), c.nameable);
  }
}

TEST(CleanupScriptText, TextThatDoesNotSurviveCodePage936IsRefused) {
  std::string bytes;
  EXPECT_FALSE(CleanupScriptBytes(CleanupScriptText(L"D:\\ก Thai"), &bytes));  // no GBK form
  EXPECT_TRUE(bytes.empty());
  // Empty text counts as a failure too, not as an empty script.
  EXPECT_FALSE(CleanupScriptBytes(L"", &bytes));
  EXPECT_TRUE(CleanupScriptBytes(CleanupScriptText(L"D:\\沃澜网络\\Lirvox"), &bytes));
}

TEST(CleanupScriptPath, NameFolderAndCommandLine) {
  EXPECT_EQ(CleanupScriptName(4312), L"zvuninst_4312.bat");
  EXPECT_EQ(CleanupScriptName(0), L"zvuninst_0.bat");
  // The largest DWORD shows that the id is printed unsigned; a signed format would give -1.
  EXPECT_EQ(CleanupScriptName(4294967295u), L"zvuninst_4294967295.bat");

  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  // GetTempPathW ends its result with a backslash, and the other folder is expected to end in one
  // as well, so folder and name are joined without a separator.
  EXPECT_EQ(CleanupScriptFolder(false), temp);
  wchar_t windows[MAX_PATH] = {};
  GetSystemWindowsDirectoryW(windows, MAX_PATH);
  EXPECT_EQ(CleanupScriptFolder(true), std::wstring(windows) + L"\\Temp\\");

  // cmd strips the outer pair of quotes after /c, and the inner pair then keeps the ampersand,
  // space and parentheses part of the path. /d keeps AutoRun commands from running first.
  EXPECT_EQ(CleanupCommandLine(L"C:\\Windows\\system32", L"C:\\Users\\A&B (x)\\zvuninst_7.bat"),
            L"\"C:\\Windows\\system32\\cmd.exe\" /d /c \"\"C:\\Users\\A&B (x)\\zvuninst_7.bat\"\"");
}

#ifdef ZV_UNINSTALL_HELPER
std::wstring HelperProgram() { return LinuxPathOnDriveZ(ZV_UNINSTALL_HELPER); }
#else
// The empty path makes the fixture skip its tests.
std::wstring HelperProgram() { return {}; }
#endif

bool WaitFor(const std::function<bool()>& done, DWORD limitMs = 20000) {
  return WaitUntil(done, limitMs, 50);
}

// The attributes are those of a link itself, not of its target, so a link whose target has gone
// still counts as present.
bool Gone(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES;
}

// The path needs a backslash, since all before the last one is created as folders. A failed ASSERT
// returns from this function only, and the calling test carries on.
void Put(const std::wstring& path, const std::string& bytes, DWORD attributes = 0) {
  SHCreateDirectoryExW(nullptr, path.substr(0, path.rfind(L'\\')).c_str(), nullptr);
  ASSERT_TRUE(WriteBytes(path, bytes)) << Narrow(path);
  if (attributes) {
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), attributes));
  }
}

// Runs the stand-in uninstaller as "<directory>\uninstall.exe" and lets its cleanup script work.
struct CleanupRunFixture : testing::Test {
  void SetUp() override {
    scratch = ScratchDir();
    // A skip in SetUp keeps the test body from running, so Install is not reached without a
    // program to copy.
    if (HelperProgram().empty()) GTEST_SKIP() << "the stand-in uninstaller is not built";
  }

  // Works on a copy because the script deletes it; the built program stays for the next test. The
  // name matters, as the script's loop ends when uninstall.exe is gone.
  std::wstring Install(const std::wstring& relative) {
    const std::wstring directory = scratch + L"\\" + relative;
    SHCreateDirectoryExW(nullptr, directory.c_str(), nullptr);
    const std::wstring copy = directory + L"\\uninstall.exe";
    EXPECT_TRUE(CopyFileW(HelperProgram().c_str(), copy.c_str(), FALSE));
    return directory;
  }

  // Exit code of the stand-in, or -1; `processId` is the number in the script's name.
  int Run(const std::wstring& directory, const std::wstring& arguments, DWORD* processId) {
    const std::wstring program = directory + L"\\uninstall.exe";
    // CreateProcessW may write into the command line, so it needs a buffer of its own. The program
    // is repeated in quotes as the first argument.
    std::wstring command = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    // The working directory is the scratch folder, not the installation, because Windows does not
    // remove a directory that is a running process's current one.
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE,
                        CREATE_NO_WINDOW, nullptr, scratch.c_str(), &startup, &process))
      return -1;
    *processId = process.dwProcessId;
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForObject(process.hProcess, 30000))
      GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
  }

  static std::wstring ScriptOf(DWORD processId) {
    return CleanupScriptFolder(ProcessElevated()) + CleanupScriptName(processId);
  }

  std::wstring scratch;
};

TEST_F(CleanupRunFixture, RemovesUninstallerAndDirectoryAfterExitThenItself) {
  const std::wstring directory = Install(L"沃澜 网络\\Lirvox 变声");
  Put(directory + L"\\left over.txt", "x");
  // Only del with /f removes a read-only file; without it the directory would never become empty.
  Put(directory + L"\\read-only.dat", "r", FILE_ATTRIBUTE_READONLY);

  DWORD id = 0;
  ASSERT_EQ(Run(directory, L"script \"" + directory + L"\"", &id), 0)
      << "0: one script; 2: none written; 3: the second call rewrote it; 5: no wait";
  EXPECT_TRUE(WaitFor([&] { return Gone(directory + L"\\uninstall.exe"); }));
  EXPECT_TRUE(WaitFor([&] { return Gone(directory); }));
  // Awaited last, since deleting itself is the script's final command.
  EXPECT_TRUE(WaitFor([&] { return Gone(ScriptOf(id)); }));
  EXPECT_TRUE(FolderExists(scratch + L"\\沃澜 网络"));  // only D itself goes
}

// del with a wildcard leaves subfolders alone, and rd without /s fails on a directory that holds
// one. The loop still ends, because it tests for uninstall.exe and not for the directory.
TEST_F(CleanupRunFixture, SubfolderKeepsDirectoryButTheLoopStillEnds) {
  const std::wstring directory = Install(L"Lirvox");
  Put(directory + L"\\top.txt", "t");
  Put(directory + L"\\user data\\keep.txt", "k");

  DWORD id = 0;
  ASSERT_EQ(Run(directory, L"script \"" + directory + L"\"", &id), 0);
  // The script deletes itself last, so once it has gone the checks below need no waiting.
  EXPECT_TRUE(WaitFor([&] { return Gone(ScriptOf(id)); }));
  EXPECT_TRUE(Gone(directory + L"\\uninstall.exe"));
  EXPECT_TRUE(Gone(directory + L"\\top.txt"));
  EXPECT_EQ(ReadBytes(directory + L"\\user data\\keep.txt"), "k");
}

TEST_F(CleanupRunFixture, DirectoryCmdWouldRewriteStays) {
  for (const wchar_t* name : {L"100% 纯净", L"Hey!Lirvox"}) {
    SCOPED_TRACE(Narrow(name));
    const std::wstring directory = Install(name);
    DWORD id = 0;
    EXPECT_EQ(Run(directory, L"script \"" + directory + L"\"", &id), 2);
    EXPECT_TRUE(Gone(ScriptOf(id)));
    EXPECT_TRUE(FileExists(directory + L"\\uninstall.exe"));
  }
}

TEST_F(CleanupRunFixture, ForeignUninstallerGetsNoScript) {
  const std::wstring directory = Install(L"Lirvox");  // not the program running these tests
  // StartCleanupScript is called in the test process itself, whose program is not the
  // uninstall.exe in this directory.
  InstallDir = directory;
  StartCleanupScript();
  EXPECT_FALSE(CleanupScriptStarted);
  EXPECT_TRUE(Gone(ScriptOf(GetCurrentProcessId())));
  // When the tests run elevated, the line above looks in the Windows folder, and this one covers
  // the user's temporary folder as well.
  EXPECT_TRUE(Gone(CleanupScriptFolder(false) + CleanupScriptName(GetCurrentProcessId())));
  EXPECT_TRUE(FileExists(directory + L"\\uninstall.exe"));
  // InstallDir is shared by the whole process and must not reach later tests.
  InstallDir.clear();
}

// A user who reads the done page for longer than the script's passes last still ends with an
// empty disk: the script starts only when the done page is closed.
TEST_F(CleanupRunFixture, DonePageKeptOpenLongerThanTheScriptsPasses) {
  const std::wstring directory = Install(L"Lirvox 读完");
  Put(directory + L"\\Lirvox.exe", "program");
  Put(directory + L"\\unlisted top.log", "left to the script");
  HKEY root = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\ZvTest\\cleanup.DonePage", 0, nullptr,
                            0, KEY_ALL_ACCESS, nullptr, &root, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(root);
  // Three passes take well under a second here; the done page stays open for four.
  DWORD id = 0;
  // The list names Lirvox.exe alone, so the log can only go through the script's del. A script
  // started while the page was open would use up its three passes with uninstall.exe still
  // running, and the directory would stay.
  EXPECT_EQ(Run(directory,
                L"remove \"" + directory + L"\" Lirvox.exe Software\\ZvTest\\cleanup.DonePage "
                L"ZvCleanupDonePage 3 4000",
                &id),
            0);
  EXPECT_TRUE(WaitFor([&] { return Gone(directory); }));
  EXPECT_TRUE(Gone(directory + L"\\uninstall.exe"));
  EXPECT_TRUE(WaitFor([&] { return Gone(ScriptOf(id)); }));
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\ZvTest\\cleanup.DonePage");
}

// InstallDir is a link to the folder that really holds the installation: the removal and the
// script empty it through the link, and the link goes once uninstall.exe has gone.
TEST_F(CleanupRunFixture, DirectoryThatIsALinkIsEmptiedThroughItAndGoes) {
  const std::wstring real = scratch + L"\\真实 目录";
  Put(real + L"\\Lirvox.exe", "program");
  Put(real + L"\\DSP\\presets\\user.json", "data");
  Put(real + L"\\unlisted top.log", "left to the script");
  // Copied by hand, because Install would create an ordinary folder where the link has to be.
  ASSERT_TRUE(CopyFileW(HelperProgram().c_str(), (real + L"\\uninstall.exe").c_str(), FALSE));
  const std::wstring directory = scratch + L"\\Lirvox 链接";
  if (!MakeFolderLink(directory, real)) GTEST_SKIP() << "no folder link can be made here";
  const std::wstring root = L"Software\\ZvTest\\cleanup.DirectoryThatIsALink";
  HKEY created = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, root.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &created, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(created);

  DWORD id = 0;
  EXPECT_EQ(Run(directory, L"remove \"" + directory + L"\" Lirvox.exe \"" + root + L"\" ZvLinked",
                &id),
            0);
  // Asked through the real path: through the link, the file would seem gone as soon as the link
  // was.
  EXPECT_TRUE(WaitFor([&] { return Gone(real + L"\\uninstall.exe"); }));
  EXPECT_TRUE(WaitFor([&] { return Gone(directory); })) << "the link itself";
  EXPECT_TRUE(WaitFor([&] { return Gone(ScriptOf(id)); }));
  EXPECT_TRUE(Gone(real + L"\\Lirvox.exe"));
  EXPECT_TRUE(Gone(real + L"\\DSP"));
  EXPECT_TRUE(Gone(real + L"\\unlisted top.log"));
  // Clears the link away should the script have left it.
  RemoveFolderLink(directory);
  RegDeleteTreeW(HKEY_CURRENT_USER, root.c_str());
}

// From "继续卸载" to the empty disk: the stand-in passes the location check in its own folder.
TEST_F(CleanupRunFixture, WholeRemovalLeavesNothing) {
  const std::wstring directory = Install(L"Lirvox 安装");
  Put(directory + L"\\Lirvox.exe", "program");
  Put(directory + L"\\docs\\使用说明.txt", "docs");
  Put(directory + L"\\ZV VST\\Lirvox.vst3\\Contents\\x86_64-win\\Lirvox.vst3", "plug-in");
  // Expected to go with the DSP folder although no list names it, unlike a file in a subfolder
  // that only the script meets.
  Put(directory + L"\\DSP\\presets\\user preset.json", "not listed");
  Put(directory + L"\\unlisted top.log", "left to the script");

  const std::wstring root = L"Software\\ZvTest\\cleanup.WholeRemovalLeavesNothing";
  const std::wstring key = root + L"\\" + UninstallKeyPath;
  HKEY created = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &created, nullptr),
            ERROR_SUCCESS);
  // The size is in bytes and includes the terminating zero, as REG_SZ data should.
  RegSetValueExW(created, L"InstallLocation", 0, REG_SZ,
                 reinterpret_cast<const BYTE*>(directory.c_str()),
                 static_cast<DWORD>((directory.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(created);

  DWORD id = 0;
  // Spaces around commas and forward slashes are deliberate: the entries must still lead to the
  // files put above.
  const std::wstring files =
      L"Lirvox.exe, docs\\使用说明.txt ,ZV VST/Lirvox.vst3/Contents/x86_64-win/Lirvox.vst3";
  EXPECT_EQ(Run(directory, L"remove \"" + directory + L"\" \"" + files + L"\" \"" + root +
                               L"\" ZvCleanupFlow",
                &id),
            0);
  EXPECT_TRUE(WaitFor([&] { return Gone(directory); }));
  EXPECT_TRUE(WaitFor([&] { return Gone(ScriptOf(id)); }));
  HKEY left = nullptr;
  // The key itself has to be gone, not just its value. The handle is closed only if the open
  // succeeds against expectation.
  EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &left), ERROR_SUCCESS);
  if (left) RegCloseKey(left);
  RegDeleteTreeW(HKEY_CURRENT_USER, root.c_str());
}

}  // namespace

// The unattended removal in a process that is not elevated. Where this process may not delete,
// /S never prompts and ends with 740, nothing removed; /SILENT starts the elevated copy with
// its own switches kept. Where it may delete, /S removes and the script takes the rest.
TEST_F(CleanupRunFixture, UnattendedRemovalAndElevation) {
  struct Case {
    const wchar_t* access;
    const wchar_t* switches;
    int code;
    bool removed;
    const wchar_t* parameters;  // given to the consent prompt
  } cases[] = {
      {L"denied", L"/uninstall /S", 740, false, L""},
      {L"denied", L"/uninstall /VERYSILENT", 740, false, L""},
      // 0: the copy was started and the window closed; the real process then waits for it.
      {L"denied", L"/uninstall /SILENT /LOG=C:\\x.log", 0, false,
       L"/uninstall /elevated /SILENT \"/LOG=C:\\x.log\""},
      {L"allowed", L"/uninstall /S", 0, true, L""},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A number per case gives each its own directory and registry key, so what a refused case
    // leaves behind cannot affect the next.
    const std::wstring directory = Install(L"静默 " + std::to_wstring(++n));
    Put(directory + L"\\Lirvox.exe", "program");
    const std::wstring root = L"Software\\ZvTest\\unattended" + std::to_wstring(n);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (root + L"\\" + UninstallKeyPath).c_str(), 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, L"InstallLocation", 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(directory.c_str()),
                   static_cast<DWORD>((directory.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    DWORD id = 0;
    // The switches travel as one quoted argument.
    const int code = Run(directory, L"silent \"" + directory + L"\" " + root + L" " + c.access +
                                        L" \"" + c.switches + L"\"",
                         &id);
    const std::string name = Narrow(c.switches) + " " + Narrow(c.access);
    EXPECT_EQ(code, c.code) << name;
    // The parameters file lies beside the directory, not in it, so it neither keeps the directory
    // from being removed nor goes with it.
    EXPECT_EQ(Widen(ReadBytes(directory + L".parameters")), c.parameters) << name;
    if (c.removed) {
      EXPECT_TRUE(WaitFor([&] { return Gone(directory); })) << name;
    } else {
      // Checked without waiting, as these cases should have started no removal; the main program
      // would be gone if one had run.
      EXPECT_FALSE(Gone(directory + L"\\Lirvox.exe")) << name;
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, root.c_str());
  }
}
