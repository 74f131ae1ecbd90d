/*
 * Creates shortcuts through the install code and reads them back with the shell's link object to
 * compare what was stored. The fixture builds a small installation plus stand-alone Desktop and
 * Programs folders in the scratch directory, so most tests pass the destination in explicitly.
 * SetupConfig decides the names and has to be set before the shortcuts are made. The last test
 * runs the install steps against the user's real folders and cleans up there itself. COM must be
 * initialised on the thread for the whole of a test, which SetUp and TearDown take care of.
 */
#include "install/shortcuts.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include "app/config.h"
#include "app/install_state.h"
#include "tests/support/test_paths.h"

namespace {

struct LinkContents {
  // Stays false when the link object cannot be created or the file cannot be loaded, which
  // separates an unreadable shortcut from one with empty fields.
  bool loaded = false;
  std::wstring target, arguments, workingDirectory, icon;
  // Starts at a value ExpectLink does not accept, so an icon location that could not be read is
  // not taken for icon 0.
  int iconIndex = -1;
};

// Reads a shortcut file back through the shell's own link object.
LinkContents LoadLink(const std::wstring& path) {
  LinkContents contents;
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link))))
    return contents;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    if (SUCCEEDED(file->Load(path.c_str(), STGM_READ))) {
      wchar_t text[1024];
      contents.loaded = true;
      // SLGP_RAWPATH returns the path as it is stored, with environment variables left unexpanded,
      // so the comparison sees what was written.
      if (SUCCEEDED(link->GetPath(text, 1024, nullptr, SLGP_RAWPATH))) contents.target = text;
      if (SUCCEEDED(link->GetArguments(text, 1024))) contents.arguments = text;
      if (SUCCEEDED(link->GetWorkingDirectory(text, 1024))) contents.workingDirectory = text;
      if (SUCCEEDED(link->GetIconLocation(text, 1024, &contents.iconIndex))) contents.icon = text;
    }
    // Both interfaces belong to one COM object and each holds its own reference, so each needs its
    // own Release.
    file->Release();
  }
  link->Release();
  return contents;
}

struct ShortcutFixture : testing::Test {
  void SetUp() override {
    // CoInitialize returns S_FALSE when COM is already initialised on this thread. SUCCEEDED
    // accepts that too, and it needs the same balancing CoUninitialize.
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    scratch = ScratchDir();
    InstallDir = scratch + L"\\Lirvox 安装";
    program = InstallDir + L"\\Lirvox.exe";
    ASSERT_TRUE(CreateDirectoryW(InstallDir.c_str(), nullptr));
    // Two bytes are enough, because the files serve as link targets and are not run.
    ASSERT_TRUE(WriteBytes(program, "MZ"));
    ASSERT_TRUE(WriteBytes(InstallDir + L"\\uninstall.exe", "MZ"));
    desktop = scratch + L"\\Desktop";
    programs = scratch + L"\\Programs";
    CreateDirectoryW(desktop.c_str(), nullptr);
    CreateDirectoryW(programs.c_str(), nullptr);
    SetupConfig.clear();
  }
  void TearDown() override { CoUninitialize(); }

  // Whatever the target, the working directory must be InstallDir and the icon must be the first
  // one in the target itself, so the uninstaller's link shows the icon of uninstall.exe. A failed
  // load ends this helper but not the calling test.
  void ExpectLink(const std::wstring& path, const std::wstring& target,
                  const std::wstring& arguments) {
    SCOPED_TRACE(Narrow(path));
    const LinkContents link = LoadLink(path);
    ASSERT_TRUE(link.loaded);
    EXPECT_EQ(link.target, target);
    EXPECT_EQ(link.arguments, arguments);
    EXPECT_EQ(link.workingDirectory, InstallDir);
    EXPECT_EQ(link.icon, target);
    EXPECT_EQ(link.iconIndex, 0);
  }

  std::wstring scratch, program, desktop, programs;
};

TEST_F(ShortcutFixture, DesktopShortcutNamedByConfiguration) {
  struct Case {
    const wchar_t* config;
    const wchar_t* file;
  } cases[] = {
      {L"", L"Lirvox.lnk"},
      {L"\uFEFF[快捷方式]\r\ndesktop_name=变声器 桌面\r\n", L"变声器 桌面.lnk"},
  };
  for (const Case& c : cases) {
    SetupConfig = c.config;
    // The two cases share one desktop folder without disturbing each other, as their file names
    // differ.
    CreateDesktopShortcutIn(desktop, program);
    ExpectLink(desktop + L"\\" + c.file, program, L"");
  }
}

TEST_F(ShortcutFixture, StartMenuFolderWithProgramAndUninstaller) {
  CreateStartMenuShortcutsIn(programs, program);
  // Without a configured name the folder and both files carry the product name; the
  // uninstaller's prefix has no blank before the name.
  EXPECT_TRUE(FolderExists(programs + L"\\Lirvox"));
  ExpectLink(programs + L"\\Lirvox\\Lirvox.lnk", program, L"");
  ExpectLink(programs + L"\\Lirvox\\卸载Lirvox.lnk", InstallDir + L"\\uninstall.exe",
             L"/uninstall");
}

TEST_F(ShortcutFixture, ExistingStartMenuFolderAndFilesAreReused) {
  SetupConfig = L"\uFEFF[快捷方式]\r\nstart_menu=沃声\r\n";
  const std::wstring folder = programs + L"\\沃声";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  // These bytes are no link, so ExpectLink can pass on this name after the file was really
  // replaced. The text file beside it checks that reusing the folder does not empty it.
  ASSERT_TRUE(WriteBytes(folder + L"\\沃声.lnk", "not a shortcut"));
  ASSERT_TRUE(WriteBytes(folder + L"\\说明.txt", "user's own file"));
  CreateStartMenuShortcutsIn(programs, program);
  ExpectLink(folder + L"\\沃声.lnk", program, L"");
  ExpectLink(folder + L"\\卸载沃声.lnk", InstallDir + L"\\uninstall.exe", L"/uninstall");
  EXPECT_EQ(ReadBytes(folder + L"\\说明.txt"), "user's own file");
}

TEST_F(ShortcutFixture, StartMenuFolderThatCannotBeMadeSkipsTheShortcuts) {
  // The programs "folder" is a file, so the start-menu folder cannot be created below it.
  const std::wstring blocked = scratch + L"\\blocked";
  ASSERT_TRUE(WriteBytes(blocked, "x"));
  CreateStartMenuShortcutsIn(blocked, program);
  EXPECT_EQ(ReadBytes(blocked), "x");
  EXPECT_FALSE(FileExists(blocked + L"\\Lirvox\\Lirvox.lnk"));
}

TEST_F(ShortcutFixture, CreateShortcutResults) {
  // A target that does not exist yet still gets its shortcut.
  const std::wstring later = InstallDir + L"\\later.exe";
  // The arguments must come back character for character, including the inner quotes around the
  // blank.
  EXPECT_TRUE(CreateShortcut(desktop + L"\\later.lnk", later, L"-x \"a b\""));
  ExpectLink(desktop + L"\\later.lnk", later, L"-x \"a b\"");
  // A link in a folder that does not exist cannot be saved.
  EXPECT_FALSE(CreateShortcut(scratch + L"\\missing\\x.lnk", program, L""));
  EXPECT_FALSE(FileExists(scratch + L"\\missing\\x.lnk"));
}

// The install job's steps, in the user's real folders; the names are this test's own so that
// nothing else's shortcuts are touched.
std::wstring UserFolder(int csidl) {
  // An empty result means failure. The caller asserts on it before building paths, since an empty
  // folder would turn the link path into one at the root of the current drive.
  wchar_t path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
  return path;
}

TEST_F(ShortcutFixture, StepsWriteIntoTheUsersFolders) {
  SetupConfig = L"\uFEFF[快捷方式]\r\ndesktop_name=ZvTest 桌面步骤\r\nstart_menu=ZvTest 菜单步骤\r\n";
  const std::wstring userDesktop = UserFolder(CSIDL_DESKTOPDIRECTORY);
  const std::wstring userPrograms = UserFolder(CSIDL_PROGRAMS);
  ASSERT_FALSE(userDesktop.empty());
  ASSERT_FALSE(userPrograms.empty());
  const std::wstring desktopLink = userDesktop + L"\\ZvTest 桌面步骤.lnk";
  const std::wstring menu = userPrograms + L"\\ZvTest 菜单步骤";
  // Clears what an interrupted earlier run may have left, so the links checked below come from
  // this run.
  DeleteFileW(desktopLink.c_str());
  RemoveTree(menu);

  CreateDesktopShortcutStep(program);
  CreateStartMenuStep(program);
  ExpectLink(desktopLink, program, L"");
  ExpectLink(menu + L"\\ZvTest 菜单步骤.lnk", program, L"");
  ExpectLink(menu + L"\\卸载ZvTest 菜单步骤.lnk", InstallDir + L"\\uninstall.exe", L"/uninstall");

  // This is reached even when a link check fails, because the ASSERT in ExpectLink returns from
  // ExpectLink alone.
  DeleteFileW(desktopLink.c_str());
  RemoveTree(menu);
}

}  // namespace
