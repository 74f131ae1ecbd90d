// Undoing an installation attempt from its journal: whatever step it stopped or failed at, the
// scratch tree, the shortcuts, the plug-in folder and the registration are as they were before,
// an upgrade keeps the earlier installation byte for byte, and a finished one keeps nothing of
// the journal. The unpacking is stood in for by the same journal calls and plain writes.
#include "install/vst3_places.h"
#include "install/install_job.h"

#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "app/config.h"
#include "app/install_state.h"
#include "app/stop_request.h"
#include "install/disk_space.h"
#include "install/install_options.h"
#include "install/plugin_helper.h"
#include "install/registration.h"
#include "install/shortcuts.h"
#include "install/vst3_plugin.h"
#include "install/vst3_record.h"
#include "payload/install_journal.h"
#include "payload/journal_undo.h"
#include "payload/unwritten_files.h"
#include "tests/support/elevated_step.h"
#include "tests/support/machine_pace.h"
#include "tests/support/test_paths.h"
#include "tests/support/test_registry.h"
#include "tests/support/tree_snapshot.h"

namespace {

std::wstring UserFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}

struct InstallUndo : testing::Test {
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    ASSERT_NE(redirected = RedirectCurrentUser(), nullptr);
    root = ScratchDir();
    InstallDir = root + L"\\新 目录\\Lirvox";
    journalFile = root + L"\\attempt.journal";
    // The desktop, the start menu and the plug-in folder are shared: each case has names of its own.
    const std::wstring name = L"ZvUndo" + Widen(testing::UnitTest::GetInstance()->current_test_info()->name());
    const std::wstring bundleName = name + L".vst3";
    files = {L"Lirvox.exe", L"lang\\zh.txt", L"DSP\\models\\a.bin",
             L"ZV VST\\" + bundleName + L"\\Contents\\x86_64-win\\" + bundleName};
    // The test programs' build settings count 18 release files.
    for (int i = 0; files.size() < 18; ++i) files.push_back(L"DSP\\presets\\p" + std::to_wstring(i) + L".txt");
    std::wstring list;
    for (const std::wstring& f : files) list += (list.empty() ? L"" : L",") + f;
    SetupConfig = L"\uFEFF[基本信息]\r\nname=UndoTest\r\n[快捷方式]\r\ndesktop_name=" + name +
                  L"\r\nstart_menu=" + name + L"\r\n[发布]\r\nfiles=" + list + L"\r\nmain_exe=Lirvox.exe\r\n";
    desktopLink = DesktopLinkPath(UserFolder(CSIDL_DESKTOPDIRECTORY));
    links = StartMenuLinksIn(UserFolder(CSIDL_PROGRAMS));
    bundle = CommonPluginFolder() + L"\\" + bundleName;
    CleanUp();
    ClearStopRequest();
    ForgetUnwrittenFiles();
    InstallError.clear();
  }
  void TearDown() override {
    EndJournal();
    ClearStopRequest();
    CleanUp();
    RestoreCurrentUser(redirected);
    SetupConfig.clear();
    CoUninitialize();
  }
  void CleanUp() {
    DeleteFileW(desktopLink.c_str());
    RemoveTree(links.folder);
    RemoveTree(bundle);
  }
  // The registration and the product's own key, where the plug-in's place is recorded.
  Snapshot Now() const {
    Snapshot now = TakeSnapshot({root, desktopLink, links.folder, bundle}, UninstallKeyPath);
    now.merge(TakeSnapshot({}, ProductKeyPath()));
    return now;
  }

  // What the payload job does to the disk, through the same journal calls.
  void Unpack(const std::string& release) {
    BeginJournal(InstallDir, journalFile);
    SHCreateDirectoryExW(nullptr, InstallDir.c_str(), nullptr);
    std::vector<std::wstring> paths;
    for (const std::wstring& f : files) paths.push_back(InstallDir + L"\\" + f);
    std::wstring refused;
    DWORD error = 0;
    if (!JournalPlanFiles(paths, &refused, &error)) {
      NoteUnwrittenFile(refused, error);
      return;
    }
    for (const std::wstring& path : paths) {
      SHCreateDirectoryExW(nullptr, path.substr(0, path.rfind(L'\\')).c_str(), nullptr);
      WriteBytes(path, release + " " + Narrow(path));
    }
  }

  // A whole installation of `release`, committed.
  void Install(const std::string& release) {
    Unpack(release);
    ASSERT_TRUE(RunInstallSteps()) << Narrow(InstallError);
    CommitJournal();
    RemoveEarlierPluginCopy();
  }

  HKEY redirected = nullptr;
  std::wstring root, journalFile, desktopLink, bundle;
  std::vector<std::wstring> files;
  StartMenuLinks links;
};

TEST_F(InstallUndo, EveryStepOfAFreshInstallationIsTakenBack) {
  const Snapshot before = Now();
  Unpack("new");
  ASSERT_TRUE(RunInstallSteps()) << Narrow(InstallError);
  ASSERT_TRUE(FileExists(InstallDir + L"\\uninstall.exe"));
  ASSERT_TRUE(FileExists(desktopLink));
  ASSERT_TRUE(FileExists(links.uninstallLink));
  ASSERT_TRUE(FolderExists(bundle));
  ASSERT_TRUE(FileExists(journalFile));

  // A cancel after the last step still takes everything back, the registration included.
  const UndoOutcome outcome = UndoCurrentAttempt();
  EXPECT_TRUE(outcome.Restored());
  EXPECT_EQ(SnapshotDifference(before, Now()), "");
  EXPECT_FALSE(JournalActive());
}

// The check before each attempt makes the directory; a second attempt in the same process
// takes back the folders it made as the first did.
TEST_F(InstallUndo, EachAttemptTakesBackTheFoldersTheCheckMadeForIt) {
  const Snapshot before = Now();
  for (int attempt = 1; attempt <= 2; ++attempt) {
    RememberFoldersToMake(InstallDir);
    ASSERT_EQ(SHCreateDirectoryExW(nullptr, InstallDir.c_str(), nullptr), ERROR_SUCCESS) << attempt;
    Unpack("1.0");
    EXPECT_TRUE(UndoCurrentAttempt().Restored()) << attempt;
    EXPECT_EQ(SnapshotDifference(before, Now()), "") << attempt;
  }
}

TEST_F(InstallUndo, AFailedFileCheckIsUndoneByTheJobAndSaysSo) {
  const Snapshot before = Now();
  Unpack("new");
  DeleteFileW((InstallDir + L"\\lang\\zh.txt").c_str());
  InstallStarted = 1;
  HANDLE thread = CreateThread(nullptr, 0, InstallJob, nullptr, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  ASSERT_TRUE(WaitForObject(thread, 60000));
  CloseHandle(thread);
  EXPECT_EQ(InstallFailed.load(), 1);
  EXPECT_EQ(InstallError, L"安装包载荷缺失：lang\\zh.txt\n\n"
                          L"本次安装所做的更改已全部撤销，电脑已恢复到安装前的状态。");
  EXPECT_EQ(PayloadState.load(), 0);  // a new press unpacks again
  EXPECT_EQ(SnapshotDifference(before, Now()), "");
}

// A disk that fills during the unpacking fails the installation with the figures of the check
// before the first write, and the attempt is undone.
TEST_F(InstallUndo, ADiskThatFillsAnywayIsNamedWithBothFiguresAndUndone) {
  const Snapshot before = Now();
  Unpack("new");
  NoteUnwrittenFile(InstallDir + L"\\DSP\\models\\a.bin", ERROR_DISK_FULL);
  const auto system = VolumeSpaceQuery;
  VolumeSpaceQuery = [](const std::wstring&, ULARGE_INTEGER* available, DWORD* cluster) -> BOOL {
    available->QuadPart = 512 * 1024;
    *cluster = 4096;
    return TRUE;
  };
  InstallStarted = 1;
  HANDLE thread = CreateThread(nullptr, 0, InstallJob, nullptr, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  ASSERT_EQ(WaitForSingleObject(thread, 60000), WAIT_OBJECT_0);
  CloseHandle(thread);
  VolumeSpaceQuery = system;
  // The test programs' release: 1 MiB in 18 files, 4 KiB clusters.
  EXPECT_EQ(InstallError, L"磁盘空间不足：需要 2 MB，可用 0 MB\n"
                          L"无法写入文件：DSP\\models\\a.bin（磁盘空间不足）\n\n"
                          L"本次安装所做的更改已全部撤销，电脑已恢复到安装前的状态。");
  EXPECT_EQ(SnapshotDifference(before, Now()), "");
  ForgetUnwrittenFiles();
}

TEST_F(InstallUndo, AStopBetweenStepsLeavesTheUndoToTheCaller) {
  const Snapshot before = Now();
  Unpack("new");
  RequestStop();
  EXPECT_FALSE(RunInstallSteps());
  EXPECT_FALSE(FileExists(InstallDir + L"\\uninstall.exe"));
  EXPECT_TRUE(StopAndUndoInstallation(1000).Restored());
  EXPECT_EQ(SnapshotDifference(before, Now()), "");
}

TEST_F(InstallUndo, AFinishedInstallationKeepsNoJournalAndNothingAside) {
  Install("new");
  EXPECT_FALSE(FileExists(journalFile));
  EXPECT_FALSE(FolderExists(InstallDir + L"\\~zvsetup." + std::to_wstring(GetCurrentProcessId())));
  EXPECT_EQ(ReadBytes(InstallDir + L"\\Lirvox.exe"), "new " + Narrow(InstallDir + L"\\Lirvox.exe"));
}

struct UpgradeUndo : InstallUndo {
  void SetUp() override {
    InstallUndo::SetUp();
    Install("old");
    ASSERT_TRUE(WriteBytes(InstallDir + L"\\lang\\mine.txt", "the user's own"));
    before = Now();
  }
  Snapshot before;
};

TEST_F(UpgradeUndo, CancelledAfterEveryStepKeepsTheEarlierInstallation) {
  Unpack("new");
  ASSERT_TRUE(RunInstallSteps()) << Narrow(InstallError);
  ASSERT_EQ(ReadBytes(InstallDir + L"\\Lirvox.exe"), "new " + Narrow(InstallDir + L"\\Lirvox.exe"));
  EXPECT_TRUE(UndoCurrentAttempt().Restored());
  EXPECT_EQ(SnapshotDifference(before, Now()), "");
}

TEST_F(UpgradeUndo, AReleaseFileHeldOpenFailsTheAttemptAndChangesNothing) {
  const std::wstring held = InstallDir + L"\\DSP\\models\\a.bin";
  HANDLE file = CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  Unpack("new");
  EXPECT_FALSE(RunInstallSteps());
  EXPECT_NE(InstallError.find(L"DSP\\models\\a.bin"), std::wstring::npos) << Narrow(InstallError);
  EXPECT_TRUE(UndoCurrentAttempt().Restored());
  CloseHandle(file);
  EXPECT_EQ(SnapshotDifference(before, Now()), "");
}

TEST_F(UpgradeUndo, AFinishedUpgradeReplacesTheReleaseAndKeepsTheUsersFiles) {
  Install("new");
  EXPECT_EQ(ReadBytes(InstallDir + L"\\lang\\zh.txt"), "new " + Narrow(InstallDir + L"\\lang\\zh.txt"));
  EXPECT_EQ(ReadBytes(InstallDir + L"\\lang\\mine.txt"), "the user's own");
  EXPECT_FALSE(FolderExists(InstallDir + L"\\~zvsetup." + std::to_wstring(GetCurrentProcessId())));
}

// The earlier release's plug-in went to the user's own folder; the new one goes to the common
// folder. Its copy at the user's place goes only with the commit: an undo finds it as it was.
TEST_F(UpgradeUndo, TheEarlierCopyAtTheOtherPlaceGoesOnlyOnceTheUpgradeStands) {
  const std::wstring name = bundle.substr(bundle.rfind(L'\\') + 1);
  const std::wstring perUser = PerUserPluginFolder() + L"\\" + name;
  RemoveTree(bundle);
  ASSERT_TRUE(SHCreateDirectoryExW(nullptr, perUser.c_str(), nullptr) == ERROR_SUCCESS);
  ASSERT_TRUE(WriteBytes(perUser + L"\\x.vst3", "the earlier release's"));
  RecordPlugin({PerUserPluginFolder(), {name}});
  const auto snapshot = [&] {
    Snapshot now = Now();
    now.merge(TakeSnapshot({perUser}, UninstallKeyPath));
    return now;
  };
  const Snapshot earlier = snapshot();

  Unpack("new");
  ASSERT_TRUE(RunInstallSteps()) << Narrow(InstallError);
  ASSERT_EQ(DeployedPluginPlace, PluginPlace::kCommon);  // Wine: the common folder is writable
  EXPECT_TRUE(FolderExists(perUser)) << "removed before the upgrade stood";
  EXPECT_TRUE(UndoCurrentAttempt().Restored());
  EXPECT_EQ(SnapshotDifference(earlier, snapshot()), "");

  Install("new");
  EXPECT_FALSE(FolderExists(perUser)) << "the copy at the other place stayed";
  EXPECT_TRUE(FolderExists(bundle));
  RemoveTree(perUser);
}

// Where only the elevated step may write the common plug-in folder (every Wine process may, so
// through the seams): the earlier release's bundle it overwrites waits in the aside folder.
struct ElevatedUpgradeUndo : UpgradeUndo {
  void SetUp() override {
    UpgradeUndo::SetUp();
    CommonFolderWritableQuery = [](const std::wstring&) { return false; };
    ElevatedHelperStart = [](HWND owner, const std::wstring& parameters, DWORD* code) {
      ++prompts;
      return InProcessHelperStart(owner, parameters, code);
    };
    // The copy as that step makes it, in another process outside this one's journal; the new
    // release's bundle has a file the earlier one did not.
    ElevatedPluginCopy = [](HWND, const std::wstring& dir) {
      ++prompts;
      for (const std::wstring& name : BundleNames(dir + L"\\ZV VST"))
        if (!CopyBundleEntry(dir + L"\\ZV VST\\" + name, CommonPluginFolder() + L"\\" + name)) return false;
      return WriteBytes(commonBundle + L"\\Contents\\only-new.dll", "new");
    };
    prompts = 0;
    commonBundle = bundle;
  }
  void TearDown() override {
    CommonFolderWritableQuery = FolderWritable;
    ElevatedHelperStart = savedStart;
    ElevatedPluginCopy = savedCopy;
    UpgradeUndo::TearDown();
  }
  bool (*savedStart)(HWND, const std::wstring&, DWORD*) = ElevatedHelperStart;
  bool (*savedCopy)(HWND, const std::wstring&) = ElevatedPluginCopy;
  static int prompts;
  static std::wstring commonBundle;
};
int ElevatedUpgradeUndo::prompts;
std::wstring ElevatedUpgradeUndo::commonBundle;

TEST_F(ElevatedUpgradeUndo, AnOverwrittenEarlierBundleComesBackThroughTheStep) {
  ASSERT_TRUE(FolderExists(bundle));
  Unpack("new");
  ASSERT_TRUE(RunInstallSteps()) << Narrow(InstallError);
  ASSERT_EQ(DeployedPluginPlace, PluginPlace::kCommon);
  ASSERT_TRUE(FileExists(bundle + L"\\Contents\\only-new.dll"));
  EXPECT_TRUE(UndoCurrentAttempt().Restored());
  EXPECT_EQ(SnapshotDifference(before, Now()), "");
  EXPECT_EQ(prompts, 2);  // the copy, and once for the undo
}

TEST_F(ElevatedUpgradeUndo, AFinishedUpgradeKeepsNoCopyOfTheEarlierBundle) {
  Install("new");
  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(DeployedPluginPlace, PluginPlace::kCommon);
  EXPECT_TRUE(FileExists(bundle + L"\\Contents\\only-new.dll"));
  EXPECT_FALSE(FolderExists(AsideFolder(InstallDir, GetCurrentProcessId())));
}

TEST(JournalText, ReadsEveryKindOfEntryAndDropsALineCutShort) {
  const std::wstring text =
      L"ZVJOURNAL 1\nP\t4242\t133000000000000000\nI\tD:\\沃澜网络\\Lirvox\nD\tD:\\沃澜网络\n"
      L"F\tD:\\沃澜网络\\Lirvox\\a b.txt\nR\tD:\\沃澜网络\\Lirvox\\c.dll\tD:\\沃澜网络\\Lirvox\\~zvsetup.4242\\1\n"
      L"K\tSoftware\\X\t\nE\tC:\\VST3\\ZV VST\\a.vst3\n"
      L"B\tC:\\VST3\\ZV VST\\b.vst3\tD:\\沃澜网络\\Lirvox\\~zvsetup.4242\\vst3\\b.vst3\nC\nF\tD:\\cut sh";
  Journal journal;
  ASSERT_TRUE(ParseJournal(text, &journal));
  EXPECT_EQ(journal.pid, 4242u);
  EXPECT_EQ(journal.started, 133000000000000000ull);
  EXPECT_EQ(journal.asideDir, L"D:\\沃澜网络\\Lirvox\\~zvsetup.4242");
  EXPECT_TRUE(journal.committed);
  ASSERT_EQ(journal.entries.size(), 6u);
  EXPECT_EQ(journal.entries[2].aside, L"D:\\沃澜网络\\Lirvox\\~zvsetup.4242\\1");
  EXPECT_EQ(journal.entries[3].aside, L"");
  EXPECT_EQ(journal.entries[4].kind, L'E');
  EXPECT_EQ(journal.entries[5].aside, BundleAsideCopy(journal.asideDir, L"b.vst3"));
  for (const wchar_t* bad : {L"", L"ZVJOURNAL 1\n", L"ZVJOURNAL 1\nP\t1\t2\nI\tD:\\x\nX\ty\n",
                             L"ZVJOURNAL 1\nI\tD:\\x\n"})
    EXPECT_FALSE(ParseJournal(bad, &journal)) << Narrow(bad);
}

}  // namespace
