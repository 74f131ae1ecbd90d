/*
 * Exercises the plug-in's way from the release folder to its final place: copying and moving the
 * tree, choosing the place, recording it, upgrading it and undoing an attempt. DeployVst3Plugin
 * reads global state, so tests steer it through InstallDir, the writability query, the
 * elevated-copy hook and the prompt flag, and the fixture puts the hooks and the flag back. The
 * elevated helper's functions are called directly as well. Several tests write to the real shared
 * or per-user VST3 folders under names of their own, and must remove those bundles themselves.
 */
#include "install/vst3_places.h"
#include "install/vst3_plugin.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/install_state.h"
#include "install/plugin_helper.h"
#include "install/registration.h"
#include "install/vst3_record.h"
#include "payload/install_journal.h"
#include "payload/journal_undo.h"
#include "tests/support/elevated_step.h"
#include "tests/support/test_paths.h"
#include "tests/support/test_registry.h"
#include "tests/support/tree_snapshot.h"

namespace {

// Creates missing parent folders too. The result is dropped because an existing folder is also
// reported through a non-zero code.
void MakeFolders(const std::wstring& path) { SHCreateDirectoryExW(nullptr, path.c_str(), nullptr); }

// The parent is everything before the last backslash, so the path must use backslashes. A failed
// write ends this helper while the calling test goes on.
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

// Gives each test a redirected current-user registry and a scratch source and target. Neither
// folder exists at the start, so a test can also check what happens without them. Tests that call
// DeployVst3Plugin set InstallDir, because the deployment takes its source from the folder \ZV VST
// below it.
struct PluginFixture : testing::Test {
  void SetUp() override {
    // The deployment records where the plug-in went in the product's own key.
    ASSERT_NE(redirected = RedirectCurrentUser(), nullptr);
    scratch = ScratchDir();
    source = scratch + L"\\release\\ZV VST";
    target = scratch + L"\\Common Files\\VST3\\ZV VST";
  }
  void PutBundle() {
    for (const auto& file : kBundle) Put(source + L"\\" + file.path, file.bytes);
    // An empty folder leaves no trace in a list of files, so it is made here and checked
    // separately in ExpectBundleAt.
    MakeFolders(source + L"\\Lirvox.vst3\\Contents\\Empty");
  }
  void ExpectBundleAt(const std::wstring& folder) {
    for (const auto& file : kBundle)
      EXPECT_EQ(ReadBytes(folder + L"\\" + file.path), file.bytes) << Narrow(file.path);
    EXPECT_TRUE(FolderExists(folder + L"\\Lirvox.vst3\\Contents\\Empty"));
  }
  void TearDown() override {
    RestoreCurrentUser(redirected);
    // These are process-wide, so a replacement left in place would steer the tests that follow.
    // ElevatedHelperStart is not among them; a test that changes it has to put it back.
    CommonFolderWritableQuery = FolderWritable;
    ElevatedPluginCopy = saved;
    PluginPromptAllowed = true;
  }
  HKEY redirected = nullptr;
  // Taken while the fixture is constructed, before a test body can replace the hook.
  bool (*saved)(HWND, const std::wstring&) = ElevatedPluginCopy;
  std::wstring scratch, source, target;
};

TEST_F(PluginFixture, CopiesNestedTreeOverAnOlderPlugin) {
  PutBundle();
  // The old text has 26 characters and the new one 18. If the file were overwritten without being
  // cut short, 8 old characters would remain at the end and the comparison would fail.
  Put(target + L"\\Lirvox.vst3\\Contents\\x86_64-win\\Lirvox.vst3", "old plug-in binary, longer");
  Put(target + L"\\Lirvox.vst3\\Contents\\x86_64-win\\extra.dll", "kept");
  Put(target + L"\\presets\\mine.vstpreset", "user preset");

  EXPECT_TRUE(CopyFolderTree(source, target));
  ExpectBundleAt(target);
  // CopyFolderTree merges into the target: files the source does not have stay where they are.
  EXPECT_EQ(ReadBytes(target + L"\\Lirvox.vst3\\Contents\\x86_64-win\\extra.dll"), "kept");
  EXPECT_EQ(ReadBytes(target + L"\\presets\\mine.vstpreset"), "user preset");
  ExpectBundleAt(source);  // copying never touches the source
}

TEST_F(PluginFixture, OneFailedEntryFailsTheCopyButNotTheRest) {
  PutBundle();
  // A folder where a file of the plug-in must go cannot be overwritten.
  MakeFolders(target + L"\\说明.txt");
  EXPECT_FALSE(CopyFolderTree(source, target));
  // The failed entry makes the result false, but the copy carries on with the other entries
  // instead of stopping there.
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

  // An incomplete copy must not lead to removal or creation on the source side, so the move leaves
  // the same picture as the copy did.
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
  // The move removes the plug-in folder alone and leaves its parent, though that is now empty.
  EXPECT_TRUE(FolderExists(scratch + L"\\release"));
}

TEST_F(PluginFixture, FailedCopyKeepsTheSource) {
  PutBundle();
  // A file where a folder of the target path must be: nothing can be created below it.
  Put(scratch + L"\\blocker", "a file, not a folder");
  // A folder holding a read-only file where a file of the plug-in must go: part of the tree
  // cannot be written, and the earlier copy of that entry cannot be cleared away either.
  Put(scratch + L"\\partial\\说明.txt\\locked", "read-only");
  SetFileAttributesW((scratch + L"\\partial\\说明.txt\\locked").c_str(), FILE_ATTRIBUTE_READONLY);
  for (const std::wstring& blocked : {scratch + L"\\blocker\\ZV VST", scratch + L"\\partial"}) {
    SCOPED_TRACE(Narrow(blocked));
    EXPECT_FALSE(CopyFolderTree(source, blocked));
    // The source may go only after a complete copy. Were it removed here, the plug-in would be
    // lost, and the second pass of the loop would have nothing to copy.
    MovePluginFolder(source, blocked);
    ExpectBundleAt(source);
  }
  EXPECT_EQ(ReadBytes(scratch + L"\\blocker"), "a file, not a folder");
  // Windows does not delete read-only files, so the attribute is cleared once the checks are done.
  SetFileAttributesW((scratch + L"\\partial\\说明.txt\\locked").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The real deployment writes into the machine's shared VST3 folder; the bundle has this test's
// own name and is removed afterwards, so other plug-ins there are never touched.
TEST_F(PluginFixture, DeploysIntoTheSharedVst3Folder) {
  InstallDir = scratch + L"\\Lirvox";
  const std::wstring bundle = L"ZvTestDeploy.vst3";
  // The bundle lies below \ZV VST in the install directory, which is where the deployment looks
  // for it.
  Put(InstallDir + L"\\ZV VST\\" + bundle + L"\\Contents\\x86_64-win\\" + bundle, "binary");
  Put(InstallDir + L"\\Lirvox.exe", "MZ");

  const std::wstring shared = CommonPluginFolder();
  const std::wstring deployed = shared + L"\\" + bundle;
  RemoveTree(deployed);
  DeployVst3Plugin();
  // The outcome is kept in a string, so the shared folder can be cleaned up before the checks are
  // made.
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

// Checks the choice of place apart from the file system. A place is reported only when its own
// copy succeeded, the user's folder is the fall-back, and kNone means the option was cleared or
// the last attempt failed too.
TEST(PluginPlace, DecidedByTheRightsReallyAvailable) {
  struct Case {
    const char* what;
    // `ticked`, `writable` and `mayPrompt` are the inputs of the decision; the other three are the
    // results the attempts report when they are called.
    bool ticked, writable, mayPrompt, commonOk, elevatedOk, perUserOk;
    PluginPlace place;
    const char* tried;  // c: common copy, e: elevated copy, u: user's folder
  } cases[] = {
      {"option cleared", false, true, true, true, true, true, PluginPlace::kNone, ""},
      {"common writable", true, true, true, true, true, true, PluginPlace::kCommon, "c"},
      {"common copy fails", true, true, true, false, true, true, PluginPlace::kPerUser, "cu"},
      {"elevation accepted", true, false, true, true, true, true, PluginPlace::kCommon, "e"},
      {"elevation refused or copy failed", true, false, true, true, false, true, PluginPlace::kPerUser, "eu"},
      {"silent: no prompt", true, false, false, true, true, true, PluginPlace::kPerUser, "u"},
      {"silent, common writable", true, true, false, true, true, true, PluginPlace::kCommon, "c"},
      {"nothing can be written", true, false, true, false, false, false, PluginPlace::kNone, "eu"},
  };
  for (const Case& c : cases) {
    std::string tried;
    PluginAttempts attempts;
    // Each attempt adds its letter before it answers, so both the order and the absence of a call
    // are checked. When the common folder is writable but its copy fails, the trace is "cu": the
    // user's folder comes next, without an elevation prompt, although prompting is allowed.
    attempts.copyToCommon = [&] { tried += 'c'; return c.commonOk; };
    attempts.elevatedCopy = [&] { tried += 'e'; return c.elevatedOk; };
    attempts.copyToPerUser = [&] { tried += 'u'; return c.perUserOk; };
    EXPECT_EQ(ChoosePluginPlace(c.ticked, c.writable, c.mayPrompt, attempts), c.place) << c.what;
    EXPECT_EQ(tried, c.tried) << c.what;
  }
}

TEST(PluginPlace, FoldersFromTheSystem) {
  wchar_t local[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, local);
  wchar_t common[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES_COMMON, nullptr, SHGFP_TYPE_CURRENT, common);
  // The expected paths are built from the system's own folder queries, so the test does not depend
  // on the drive or the user's name.
  EXPECT_EQ(CommonVst3Folder(), std::wstring(common) + L"\\VST3");
  // Wine does not know the per-user folder; the fall-back is where Windows puts it.
  EXPECT_EQ(PerUserVst3Folder(), std::wstring(local) + L"\\Programs\\Common\\VST3");
  EXPECT_EQ(PerUserPluginFolder(), PerUserVst3Folder() + L"\\ZV VST");
}

TEST_F(PluginFixture, WithoutRightsForTheCommonFolderTheUsersOwnFolderTakesIt) {
  InstallDir = scratch + L"\\Lirvox";
  source = InstallDir + L"\\ZV VST";
  const std::wstring bundle = L"ZvPerUserTest.vst3";
  Put(source + L"\\" + bundle + L"\\Contents\\x86_64-win\\" + bundle, "binary");
  CommonFolderWritableQuery = [](const std::wstring&) { return false; };
  // The hook is a plain function pointer, so its lambda cannot capture; a static counter is
  // reachable without that. It is reset on the next line because a static keeps its value when the
  // test is repeated in one process.
  static int prompts;
  prompts = 0;
  ElevatedPluginCopy = [](HWND, const std::wstring&) {
    ++prompts;
    return false;  // the user said no
  };
  const std::wstring deployed = PerUserPluginFolder() + L"\\" + bundle;
  DeployVst3Plugin();
  // The copy and the record are read before the bundle is removed, so the real per-user folder is
  // cleaned up ahead of the checks.
  const std::string copied = ReadBytes(deployed + L"\\Contents\\x86_64-win\\" + bundle);
  const PluginRecord record = RecordedPlugin();
  RemoveTree(deployed);
  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(copied, "binary");
  EXPECT_EQ(DeployedPluginPlace, PluginPlace::kPerUser);
  EXPECT_FALSE(FolderExists(source)) << "moved only after the complete copy";
  // The record must name the place really used, with the bundle's own name, since a later upgrade
  // has to find this copy.
  EXPECT_EQ(record.folder, PerUserPluginFolder());
  EXPECT_EQ(record.bundles, std::vector<std::wstring>{bundle});

  // A silent run never asks.
  Put(source + L"\\" + bundle + L"\\Contents\\x86_64-win\\" + bundle, "binary");
  PluginPromptAllowed = false;
  DeployVst3Plugin();
  RemoveTree(deployed);
  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(DeployedPluginPlace, PluginPlace::kPerUser);
}

// The elevated step's copy in the common folder may be beyond this process's rights: an undone
// attempt asks that step again, in one run, to remove the bundle it added and to put back the
// earlier release's bundle it overwrote, from the copy set aside before.
TEST_F(PluginFixture, AnUndoPutsTheCommonFolderBackThroughTheElevatedStep) {
  // Kept by hand because the fixture does not restore this hook.
  bool (*savedStart)(HWND, const std::wstring&, DWORD*) = ElevatedHelperStart;
  ElevatedHelperStart = InProcessHelperStart;
  CommonFolderWritableQuery = [](const std::wstring&) { return false; };
  // The step as the elevated copy runs it: another process, outside this one's journal.
  ElevatedPluginCopy = [](HWND, const std::wstring& dir) {
    // Two bundles are copied so that one attempt can both add a bundle and overwrite an earlier
    // one.
    for (const wchar_t* bundle : {L"ZvElevatedUndo.vst3", L"ZvElevatedKept.vst3"})
      if (!CopyBundleEntry(dir + L"\\ZV VST\\" + bundle, CommonPluginFolder() + L"\\" + bundle)) return false;
    // The earlier release has no such file. Copying the old files over the new ones would leave it
    // behind, and the snapshot comparison would report it, so the bundle has to be replaced as a
    // whole.
    Put(CommonPluginFolder() + L"\\ZvElevatedKept.vst3\\Contents\\only-new.dll", "new");
    return true;
  };
  const std::wstring kept = CommonPluginFolder() + L"\\ZvElevatedKept.vst3";
  const std::wstring copied = CommonPluginFolder() + L"\\ZvElevatedUndo.vst3";
  struct Case {
    const char* what;
    bool earlier;  // the earlier release's bundle is there
    bool copyLost;  // its copy in the aside folder is gone before the undo
    // The result the in-process helper is told to give when the undo asks it.
    DWORD answer;
    bool mayPrompt;
  } cases[] = {{"a new bundle: removed", false, false, kPluginHelperDone, true},
               {"an earlier bundle: put back", true, false, kPluginHelperDone, true},
               {"the step is refused", true, false, kPluginHelperFailed, true},
               {"a run that may not prompt", true, false, kPluginHelperDone, false},
               {"the earlier bundle's copy is gone", true, true, kPluginHelperDone, true}};
  // Each pass is a full attempt followed by its undo, and ends by removing its folders so the next
  // one starts from the same state.
  for (const Case& c : cases) {
    InstallDir = scratch + L"\\Lirvox";
    // The bundle it overwrote first, by name only; nothing else of the installation.
    const std::wstring asked =
        !c.mayPrompt ? L""
        : c.copyLost ? L"/vst3remove \"ZvElevatedUndo.vst3\""
        : c.earlier  ? L"/vst3restore " + QuotedArgument(InstallDir) + L" \"~zvsetup." +
                          std::to_wstring(GetCurrentProcessId()) +
                          L"\" \"ZvElevatedKept.vst3\" \"ZvElevatedUndo.vst3\""
                     : L"/vst3remove ";
    // The helper refuses a directory that is not the registered one, so the restore depends on
    // this.
    RegisterInstallLocation(InstallDir);
    for (const wchar_t* bundle : {L"ZvElevatedUndo.vst3", L"ZvElevatedKept.vst3"})
      Put(InstallDir + L"\\ZV VST\\" + bundle + L"\\Contents\\x86_64-win\\x.vst3", "new");
    if (c.earlier) {
      Put(kept + L"\\Contents\\x86_64-win\\x.vst3", "an earlier release's");
      Put(kept + L"\\Contents\\Resources\\moduleinfo.json", "{}");
    }
    // Taken before the bundles are deployed, so it also records that a bundle was absent.
    const Snapshot before = TakeSnapshot({kept, copied}, L"");
    // The journal has to be open before the deployment, because the undo can take back only what
    // was noted in it.
    BeginJournal(InstallDir, scratch + L"\\attempt.journal");
    // The deployment may prompt in each case, or it would go to the user's folder and leave
    // nothing in the common one to undo. The case's own setting comes into force just before the
    // undo.
    PluginPromptAllowed = true;
    DeployVst3Plugin();
    EXPECT_EQ(DeployedPluginPlace, PluginPlace::kCommon) << c.what;
    EXPECT_EQ(ReadBytes(kept + L"\\Contents\\x86_64-win\\x.vst3"), "new") << c.what;
    const std::wstring aside = AsideFolder(InstallDir, GetCurrentProcessId());
    if (c.copyLost) DeleteAsideFolder(aside);
    // From here on the helper's log holds nothing but what the undo asks for.
    InProcessHelperAsked.clear();
    InProcessHelperAnswer = c.answer;
    PluginPromptAllowed = c.mayPrompt;
    const UndoOutcome outcome = UndoCurrentAttempt();
    InProcessHelperAnswer = kPluginHelperDone;
    // With an earlier bundle the whole request must match. For process 4242 the restore names the
    // install directory, "~zvsetup.4242", the overwritten bundle and then the added one. Without
    // an earlier bundle both are new, so just the leading "/vst3remove " is compared and the order
    // of the names is left open.
    EXPECT_EQ(InProcessHelperAsked.substr(0, c.earlier ? std::wstring::npos : asked.size()), asked) << c.what;
    if (c.copyLost) {
      // Without its copy the step is not asked to take the bundle away: the new one stays.
      EXPECT_EQ(outcome.left, std::vector<std::wstring>{kept}) << c.what;
      EXPECT_EQ(ReadBytes(kept + L"\\Contents\\x86_64-win\\x.vst3"), "new") << c.what;
      // The bundle the attempt added needs no copy to be undone, so it still goes.
      EXPECT_FALSE(FolderExists(copied)) << c.what;
    } else if (c.answer == kPluginHelperDone && c.mayPrompt) {
      EXPECT_TRUE(outcome.Restored()) << c.what;
      // An empty difference means both bundle trees are as they were before the attempt, including
      // any that did not exist.
      EXPECT_EQ(SnapshotDifference(before, TakeSnapshot({kept, copied}, L"")), "") << c.what;
      EXPECT_FALSE(FolderExists(aside)) << c.what;
    } else {
      // Named as left; the earlier bundle's copy stays rather than be lost.
      std::vector<std::wstring> left = outcome.left;
      // Sorted so that the check does not depend on the order in which the undo lists them;
      // "ZvElevatedKept" comes before "ZvElevatedUndo".
      std::sort(left.begin(), left.end());
      EXPECT_EQ(left, (std::vector<std::wstring>{kept, copied})) << c.what;
      EXPECT_EQ(ReadBytes(BundleAsideCopy(aside, L"ZvElevatedKept.vst3") + L"\\Contents\\x86_64-win\\x.vst3"),
                "an earlier release's") << c.what;
    }
    DeleteAsideFolder(aside);
    RemoveTree(copied);
    RemoveTree(kept);
    RemoveTree(InstallDir);
  }
  ElevatedHelperStart = savedStart;
}

// Without a complete copy of the earlier bundle nothing is overwritten: the plug-in goes to the
// user's own folder, as when the step fails.
TEST_F(PluginFixture, AnEarlierBundleThatCannotBeCopiedAsideIsNotOverwritten) {
  CommonFolderWritableQuery = [](const std::wstring&) { return false; };
  static int prompts;
  prompts = 0;
  // The step would report success if it were asked. The count of 0 below therefore shows that the
  // fall-back was chosen before any prompt, and not because the step failed.
  ElevatedPluginCopy = [](HWND, const std::wstring&) { return ++prompts, true; };
  InstallDir = scratch + L"\\Lirvox";
  const std::wstring bundle = L"ZvAsideBlocked.vst3", earlier = CommonPluginFolder() + L"\\" + bundle;
  Put(InstallDir + L"\\ZV VST\\" + bundle + L"\\x", "new");
  Put(earlier + L"\\x", "an earlier release's");
  BeginJournal(InstallDir, scratch + L"\\attempt.journal");
  // A file where the copies go.
  const std::wstring copy = BundleAsideCopy(AsideFolder(InstallDir, GetCurrentProcessId()), bundle);
  // The folder that should hold the copy is itself a file, so nothing can be created below it and
  // the earlier bundle cannot be set aside.
  Put(copy.substr(0, copy.rfind(L'\\')), "in the way");
  DeployVst3Plugin();
  // Read before the undo, which takes the attempt's own copy back.
  const std::string perUser = ReadBytes(PerUserPluginFolder() + L"\\" + bundle + L"\\x");
  EXPECT_TRUE(UndoCurrentAttempt().Restored());
  EXPECT_EQ(prompts, 0);
  EXPECT_EQ(DeployedPluginPlace, PluginPlace::kPerUser);
  EXPECT_EQ(perUser, "new");
  EXPECT_EQ(ReadBytes(earlier + L"\\x"), "an earlier release's");
  RemoveTree(earlier);
  RemoveTree(InstallDir);
}

TEST_F(PluginFixture, AnUpgradeReplacesTheEarlierCopyAndItsStaleFiles) {
  InstallDir = scratch + L"\\Lirvox";
  source = InstallDir + L"\\ZV VST";
  const std::wstring bundle = L"ZvUpgradeTest.vst3", perUser = PerUserPluginFolder();
  // The earlier release went to the user's folder, with a file the new one no longer has.
  Put(perUser + L"\\" + bundle + L"\\Contents\\old.dll", "stale");
  Put(perUser + L"\\Other.vst3\\x", "a plug-in of someone else");
  // Stands for what the earlier release's deployment would have recorded: the folder and the
  // bundle that is the product's own there. Other.vst3 is left out of the record and must survive.
  RecordPlugin({perUser, {bundle}});
  Put(source + L"\\" + bundle + L"\\Contents\\x86_64-win\\" + bundle, "new");
  DeployVst3Plugin();  // Wine: the common folder is writable
  const std::wstring common = CommonPluginFolder() + L"\\" + bundle;
  const std::string copied = ReadBytes(common + L"\\Contents\\x86_64-win\\" + bundle);
  // The shared folder is cleaned up before the checks; the copied bytes were read just above.
  RemoveTree(common);
  EXPECT_EQ(DeployedPluginPlace, PluginPlace::kCommon);
  EXPECT_EQ(copied, "new");
  EXPECT_FALSE(FolderExists(perUser + L"\\" + bundle)) << "the copy at the other place went";
  EXPECT_EQ(ReadBytes(perUser + L"\\Other.vst3\\x"), "a plug-in of someone else");
  RemoveTree(perUser + L"\\Other.vst3");

  // Over a copy at the same place: the stale file goes, the new one is there.
  Put(perUser + L"\\" + bundle + L"\\Contents\\old.dll", "stale");
  Put(source + L"\\" + bundle + L"\\Contents\\x86_64-win\\" + bundle, "newer");
  CommonFolderWritableQuery = [](const std::wstring&) { return false; };
  PluginPromptAllowed = false;
  DeployVst3Plugin();
  EXPECT_FALSE(FileExists(perUser + L"\\" + bundle + L"\\Contents\\old.dll"));
  EXPECT_EQ(ReadBytes(perUser + L"\\" + bundle + L"\\Contents\\x86_64-win\\" + bundle), "newer");
  RemoveTree(perUser + L"\\" + bundle);
}

// A record names folders that an upgrade will remove, so it is accepted only under tight
// conditions. The folder must be ZV VST directly inside one of the two VST3 folders, compared
// without regard to case, and every bundle must be a single name. For example, "..\..\x" below the
// common ZV VST folder would lead out of the VST3 folder and is refused.
TEST(PluginRecordCheck, OnlyTheProductsFolderInAVst3Folder) {
  const std::wstring common = L"C:\\Program Files\\Common Files\\VST3", user = L"C:\\u\\VST3";
  struct Case {
    PluginRecord record;
    bool ours;
  } cases[] = {
      {{common + L"\\ZV VST", {L"Lirvox.vst3"}}, true},
      {{L"c:\\program files\\common files\\vst3\\zv vst", {L"Lirvox.vst3"}}, true},
      {{user + L"\\ZV VST", {L"Lirvox.vst3", L"说明.txt"}}, true},
      {{common, {L"Lirvox.vst3"}}, false},
      {{common + L"\\Other", {L"Lirvox.vst3"}}, false},
      {{L"C:\\Users\\zv", {L"Documents"}}, false},
      {{common + L"\\ZV VST", {L"..\\..\\x"}}, false},
      {{common + L"\\ZV VST", {L".."}}, false},
      {{common + L"\\ZV VST", {L"a/b"}}, false},
      {{L"", {L"Lirvox.vst3"}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(RecordIsOurs(c.record, common, user), c.ours) << Narrow(c.record.folder);
}

TEST(PluginHelperCommand, ArgumentsAndQuoting) {
  std::vector<std::wstring> values;
  EXPECT_EQ(PluginHelperActionOf({L"/vst3copy", L"D:\\Lirvox"}, &values), PluginHelperAction::kCopy);
  EXPECT_EQ(values, std::vector<std::wstring>{L"D:\\Lirvox"});
  // The switch is matched without regard to case, and removal takes one or more names.
  EXPECT_EQ(PluginHelperActionOf({L"/VST3REMOVE", L"a.vst3", L"b"}, &values), PluginHelperAction::kRemove);
  EXPECT_EQ(values, (std::vector<std::wstring>{L"a.vst3", L"b"}));
  // The copy takes exactly one directory: with no value or with two, the command is not
  // recognised.
  EXPECT_EQ(PluginHelperActionOf({L"/vst3copy"}, &values), PluginHelperAction::kNone);
  EXPECT_EQ(PluginHelperActionOf({L"/vst3copy", L"a", L"b"}, &values), PluginHelperAction::kNone);
  EXPECT_EQ(PluginHelperActionOf({L"/vst3restore", L"D:\\Lirvox", L"~zvsetup.1", L"a.vst3"}, &values),
            PluginHelperAction::kRestore);
  EXPECT_EQ(values, (std::vector<std::wstring>{L"D:\\Lirvox", L"~zvsetup.1", L"a.vst3"}));
  // A restore needs the install directory, the aside folder's name and at least one bundle, so two
  // values are too few.
  EXPECT_EQ(PluginHelperActionOf({L"/vst3restore", L"D:\\Lirvox", L"~zvsetup.1"}, &values), PluginHelperAction::kNone);
  EXPECT_EQ(PluginHelperActionOf({L"/uninstall"}, &values), PluginHelperAction::kNone);
  EXPECT_EQ(PluginHelperActionOf({}, &values), PluginHelperAction::kNone);
  // Whatever the value, the helper's command line splits back into it.
  for (const std::wstring& value : {std::wstring(L"D:\\沃澜 网络\\Lirvox"), std::wstring(L"D:\\"),
                                    std::wstring(L"a\\\\\"b"), std::wstring(L"")}) {
    const std::wstring line = L"x.exe /vst3copy " + QuotedArgument(value);
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(line.c_str(), &count);
    // The three are the program name, the switch and the value; a value split at its blank would
    // give four.
    ASSERT_EQ(count, 3) << Narrow(line);
    EXPECT_EQ(std::wstring(argv[2]), value) << Narrow(line);
    // CommandLineToArgvW returns the array and its strings in one block, which the caller frees
    // with LocalFree.
    LocalFree(argv);
  }
}

// The elevated step copies only the registered installation's plug-in.
TEST_F(PluginFixture, TheHelperCopiesOnlyFromTheRegisteredDirectory) {
  InstallDir = scratch + L"\\Lirvox";
  const std::wstring bundle = L"ZvHelperTest.vst3";
  Put(InstallDir + L"\\ZV VST\\" + bundle + L"\\x", "binary");
  const std::wstring deployed = CommonPluginFolder() + L"\\" + bundle;
  EXPECT_EQ(PluginHelperCopy(InstallDir), kPluginHelperRefused) << "nothing registered";
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, UninstallKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const std::wstring other = scratch + L"\\Other";
  // The size of a REG_SZ value is given in bytes and includes the closing null. A path of 10
  // characters is stored with (10 + 1) * 2 = 22 bytes.
  RegSetValueExW(key, L"InstallLocation", 0, REG_SZ, reinterpret_cast<const BYTE*>(other.c_str()),
                 static_cast<DWORD>((other.size() + 1) * sizeof(wchar_t)));
  EXPECT_EQ(PluginHelperCopy(InstallDir), kPluginHelperRefused) << "another directory is registered";
  EXPECT_FALSE(FolderExists(deployed));
  RegSetValueExW(key, L"InstallLocation", 0, REG_SZ, reinterpret_cast<const BYTE*>(InstallDir.c_str()),
                 static_cast<DWORD>((InstallDir.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  // The added "\." names the same directory in another spelling, so the comparison has to work on
  // the resolved path and not on the text.
  EXPECT_EQ(PluginHelperCopy(InstallDir + L"\\."), kPluginHelperDone);
  EXPECT_EQ(ReadBytes(deployed + L"\\x"), "binary");
  EXPECT_TRUE(FolderExists(InstallDir + L"\\ZV VST")) << "the caller removes the source";
  // Removal takes bundle names, not paths: a name that climbs out of the plug-in folder is refused
  // before the real bundle is removed by its plain name.
  EXPECT_EQ(PluginHelperRemove({L"..\\x"}), kPluginHelperRefused);
  EXPECT_EQ(PluginHelperRemove({bundle}), kPluginHelperDone);
  EXPECT_FALSE(FolderExists(deployed));
}

// The elevated step puts back only the registered installation's own aside copies, by bundle name.
TEST_F(PluginFixture, TheHelperRestoresOnlyFromTheRegisteredInstallationsAside) {
  InstallDir = scratch + L"\\Lirvox";
  const std::wstring bundle = L"ZvHelperRestore.vst3", deployed = CommonPluginFolder() + L"\\" + bundle;
  // The aside folder's name is a fixed prefix and an id, normally the id of the process that made
  // the attempt. A made-up id serves here, since the helper is given the name.
  const std::wstring asideName = L"~zvsetup.4242";
  Put(BundleAsideCopy(InstallDir + L"\\" + asideName, bundle) + L"\\x", "earlier");
  Put(deployed + L"\\x", "new");
  const std::wstring other = scratch + L"\\Other";
  // Each row changes one value of the combination accepted at the end, so a refusal can be traced
  // to that value.
  struct Case {
    const char* what;
    std::wstring registered, dir, asideName, bundle;
  } cases[] = {
      {"nothing registered", L"", InstallDir, asideName, bundle},
      {"another directory registered", other, InstallDir, asideName, bundle},
      {"another directory asked", InstallDir, other, asideName, bundle},
      {"an aside name that climbs", InstallDir, InstallDir, L"..", bundle},
      {"an aside name with a separator", InstallDir, InstallDir, asideName + L"\\..\\..", bundle},
      {"an aside name with a slash", InstallDir, InstallDir, L"~zvsetup.1/x", bundle},
      {"another folder's name", InstallDir, InstallDir, L"ZV VST", bundle},
      {"an aside name without its id", InstallDir, InstallDir, L"~zvsetup.", bundle},
      {"a bundle that climbs", InstallDir, InstallDir, asideName, L".."},
      {"a bundle path", InstallDir, InstallDir, asideName, L"..\\" + bundle},
      {"no bundle name", InstallDir, InstallDir, asideName, L""},
  };
  for (const Case& c : cases) {
    RegisterInstallLocation(c.registered);
    EXPECT_EQ(PluginHelperRestore(c.dir, c.asideName, {c.bundle}), kPluginHelperRefused) << c.what;
    // A refusal must come before anything is touched, so the deployed bundle still has its new
    // content after each row.
    EXPECT_EQ(ReadBytes(deployed + L"\\x"), "new") << c.what;
  }
  RegisterInstallLocation(InstallDir);
  // An empty list is refused as well, instead of counting as a restore with nothing to do.
  EXPECT_EQ(PluginHelperRestore(InstallDir, asideName, {}), kPluginHelperRefused);
  // The accepted call: the registered directory in another spelling, a well-formed aside name and
  // a plain bundle name. The earlier content then takes the place of the new one.
  EXPECT_EQ(PluginHelperRestore(InstallDir + L"\\.", asideName, {bundle}), kPluginHelperDone);
  EXPECT_EQ(ReadBytes(deployed + L"\\x"), "earlier");
  RemoveTree(deployed);
}

}  // namespace
