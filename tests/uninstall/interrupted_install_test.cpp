// A journal left by a killed installation: undone at the next start once its process is gone,
// left alone while it runs, and removed unread when its paths are not an installation's.
#include "uninstall/interrupted_install.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include "install/registration.h"
#include "install/vst3_places.h"
#include "install/vst3_record.h"
#include "payload/install_journal.h"
#include "install/plugin_helper.h"
#include "tests/support/elevated_step.h"
#include "tests/support/test_paths.h"
#include "tests/support/test_registry.h"
#include "tests/support/tree_snapshot.h"

namespace {

// Stores the bare UTF-16 units, without a byte order mark or terminator, which is the form the
// journal is read back in.
void WriteText(const std::wstring& path, const std::wstring& text) {
  WriteBytes(path, std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t)));
}

std::wstring ReadText(const std::wstring& path) {
  const std::string bytes = ReadBytes(path);
  return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

// The installation folder is only named here, not created, so each test decides what exists
// beforehand. The journal lies under the same root but outside that folder.
struct Interrupted : testing::Test {
  void SetUp() override {
    ASSERT_NE(redirected = RedirectCurrentUser(), nullptr);
    root = ScratchDir();
    dir = root + L"\\D\\Lirvox";
    journalFile = root + L"\\attempt.journal";
  }
  void TearDown() override {
    // A test that stops at a failed assertion may leave its journal open; closing it here keeps it
    // from reaching into the next test.
    EndJournal();
    RestoreCurrentUser(redirected);
  }
  HKEY redirected = nullptr;
  std::wstring root, dir, journalFile;
};

TEST_F(Interrupted, AKilledAttemptIsUndoneOnceItsProcessIsGone) {
  ASSERT_TRUE(SHCreateDirectoryExW(nullptr, (root + L"\\D").c_str(), nullptr) == ERROR_SUCCESS);
  const std::wstring earlier = root + L"\\D\\earlier.txt";
  ASSERT_TRUE(WriteBytes(earlier, "there before"));
  // An earlier release's record of its plug-in, which the attempt rewrote.
  RecordPlugin({L"C:\\earlier\\ZV VST", {L"Earlier.vst3"}});
  // Each call takes one registry key, so the product key needs a second call, with no folders,
  // merged into the first.
  const auto snapshot = [&] {
    Snapshot now = TakeSnapshot({root}, UninstallKeyPath);
    now.merge(TakeSnapshot({}, ProductKeyPath()));
    return now;
  };
  // Taken after the earlier file and plug-in record are in place, so undoing must bring the old
  // record back, not merely delete the new one. The journal sits under root as well, so it must be
  // gone too.
  const Snapshot before = snapshot();

  BeginJournal(dir, journalFile);
  std::wstring refused;
  DWORD error = 0;
  // From here on each change is announced to the journal before it is made; a kill between the two
  // then leaves an entry for something that may not exist, never a change without an entry.
  ASSERT_TRUE(JournalPlanFiles({dir + L"\\a.bin", dir + L"\\sub\\b.bin"}, &refused, &error));
  SHCreateDirectoryExW(nullptr, (dir + L"\\sub").c_str(), nullptr);
  WriteBytes(dir + L"\\a.bin", "half");
  WriteBytes(dir + L"\\sub\\b.bin", "written");
  JournalKey(UninstallKeyPath);
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, UninstallKeyPath, 0, nullptr, 0, KEY_WRITE, nullptr,
                            &key, nullptr), ERROR_SUCCESS);
  RegCloseKey(key);
  JournalKey(ProductKeyPath());
  RecordPlugin({L"C:\\new\\ZV VST", {L"New.vst3"}});
  EndJournal();  // the process "dies" here: only the file remains

  // The journal names this very test process, which is alive, so nothing may be touched yet.
  EXPECT_EQ(CompleteInterruptedInstall(journalFile), InterruptedInstall::kRunning);
  EXPECT_TRUE(FileExists(dir + L"\\a.bin"));

  // Another process that had the same id: its start time differs.
  std::wstring text = ReadText(journalFile);
  // The P line holds the process id and then the start time. In "\nP\t7\t1", adding 3 lands on the
  // 7, the next tab ends the id, and one further is the first digit of the start time.
  const size_t started = text.find(L'\t', text.find(L"\nP\t") + 3) + 1;
  // Swapping that digit for 1, or for 2 if it was 1, always changes the number and keeps it a
  // number.
  text[started] = text[started] == L'1' ? L'2' : L'1';
  WriteText(journalFile, text);
  EXPECT_EQ(CompleteInterruptedInstall(journalFile), InterruptedInstall::kUndone);
  EXPECT_EQ(SnapshotDifference(before, snapshot()), "");
  // The journal went away with the undo, so a second start finds nothing to do.
  EXPECT_EQ(CompleteInterruptedInstall(journalFile), InterruptedInstall::kNone);
}

// Each case puts one bad entry behind a good one, and the whole journal must be refused, not just
// that entry. It is tried twice: as a structure given to the check, then as a file given to the
// real entry point.
TEST_F(Interrupted, AJournalOutsideAnInstallationIsRemovedAndNeverFollowed) {
  ASSERT_TRUE(SHCreateDirectoryExW(nullptr, dir.c_str(), nullptr) == ERROR_SUCCESS);
  const std::wstring bystander = root + L"\\bystander.txt";
  const std::wstring windows = ProtectedFolders()[0];
  struct Case {
    const char* what;
    std::wstring installDir;
    JournalEntry entry;
  } cases[] = {
      {"a file beside the installation", dir, {L'F', bystander, {}}},
      {"a file reached by climbing", dir, {L'F', dir + L"\\..\\..\\bystander.txt", {}}},
      {"a drive root as a made folder", dir, {L'D', root.substr(0, 3), {}}},
      {"an aside file elsewhere", dir, {L'R', dir + L"\\a.bin", bystander}},
      {"another registry key", dir, {L'K', L"Software\\Other", L""}},
      {"a backup key of another program", dir, {L'K', UninstallKeyPath, L"Software\\Other"}},
      {"a protected folder as the installation", windows, {L'F', windows + L"\\zvtest-none.txt", {}}},
      {"a relative installation", L"D\\Lirvox", {L'F', L"D\\Lirvox\\a.bin", {}}},
      // What the elevated step is asked to remove: a bundle of the common product folder only.
      {"an elevated copy elsewhere", dir, {L'E', root + L"\\Other.vst3", {}}},
      {"an elevated copy deeper down", dir, {L'E', CommonPluginFolder() + L"\\x.vst3\\Contents", {}}},
      {"an elevated copy reached by climbing", dir, {L'E', CommonPluginFolder() + L"\\..\\Other", {}}},
      // What the elevated step is asked to put back: from the attempt's own aside folder only.
      {"an earlier bundle's copy elsewhere", dir, {L'B', CommonPluginFolder() + L"\\Lirvox.vst3", root + L"\\Lirvox.vst3"}},
      {"an earlier bundle's copy under another name", dir,
       {L'B', CommonPluginFolder() + L"\\Lirvox.vst3", BundleAsideCopy(AsideFolder(dir, 7), L"Other.vst3")}},
      {"an earlier bundle elsewhere", dir, {L'B', root + L"\\Lirvox.vst3", BundleAsideCopy(AsideFolder(dir, 7), L"Lirvox.vst3")}},
  };
  for (const Case& c : cases) {
    // Written anew for each case, so a bystander lost in one case does not fail the following ones
    // as well.
    ASSERT_TRUE(WriteBytes(bystander, "not the installer's"));
    Journal journal;
    journal.pid = 7;
    journal.installDir = c.installDir;
    // The aside folder follows from the installation folder and the process id, so the 7 here has
    // to match the one in the table and in the P line below.
    journal.asideDir = AsideFolder(c.installDir, 7);
    journal.entries = {{L'F', c.installDir + L"\\ok.bin", {}}, c.entry};
    EXPECT_FALSE(JournalIsSafe(journal, ProtectedFolders(), JournalOutsideFolders(), nullptr)) << c.what;
    std::wstring text = L"ZVJOURNAL 1\nP\t7\t1\nI\t" + c.installDir + L"\nF\t" + c.installDir + L"\\ok.bin\n";
    text += std::wstring(1, c.entry.kind) + L"\t" + c.entry.path;
    // A registry entry keeps its second field even when that is empty, so its line ends in a tab;
    // other kinds leave the field out.
    if (!c.entry.aside.empty() || c.entry.kind == L'K') text += L"\t" + c.entry.aside;
    WriteText(journalFile, text + L"\n");
    EXPECT_EQ(CompleteInterruptedInstall(journalFile), InterruptedInstall::kIgnored) << c.what;
    EXPECT_TRUE(FileExists(bystander)) << c.what;
    // A refused journal is deleted, so the next start does not meet it again.
    EXPECT_FALSE(FileExists(journalFile)) << c.what;
  }
  // The counterpart to the table: a removal directly inside the common plug-in folder, and a
  // restore whose copy has the same name and lies in the attempt's own aside folder, are both
  // accepted.
  Journal elevated;
  elevated.installDir = dir;
  elevated.asideDir = AsideFolder(dir, 7);
  elevated.entries = {{L'E', CommonPluginFolder() + L"\\Lirvox.vst3", {}},
                      {L'B', CommonPluginFolder() + L"\\说明.txt", BundleAsideCopy(elevated.asideDir, L"说明.txt")}};
  EXPECT_TRUE(JournalIsSafe(elevated, ProtectedFolders(), JournalOutsideFolders(), nullptr));

  // Thirteen single bytes, not even a whole number of UTF-16 units, are handled like any other
  // refused journal.
  WriteBytes(journalFile, "not a journal");
  EXPECT_EQ(CompleteInterruptedInstall(journalFile), InterruptedInstall::kIgnored);
  EXPECT_FALSE(FileExists(journalFile));
}

// An attempt killed after the elevated step overwrote an earlier release's bundle: the next start
// asks that step to put the bundle back from the copy in the attempt's aside folder, while the
// attempt's registration still stands, and only then takes the registration back.
TEST_F(Interrupted, AKilledAttemptsOverwrittenBundleComesBackThroughTheElevatedStep) {
  // The start function is a global pointer, swapped so that the elevated step runs inside the test
  // without a prompt, and put back at the end.
  bool (*savedStart)(HWND, const std::wstring&, DWORD*) = ElevatedHelperStart;
  ElevatedHelperStart = InProcessHelperStart;
  const std::wstring bundle = CommonPluginFolder() + L"\\ZvReplayRestore.vst3";
  const std::wstring added = CommonPluginFolder() + L"\\ZvReplayAdded.vst3";
  const std::wstring aside = AsideFolder(dir, 7), copy = BundleAsideCopy(aside, L"ZvReplayRestore.vst3");
  ASSERT_TRUE(SHCreateDirectoryExW(nullptr, (bundle + L"\\Contents").c_str(), nullptr) == ERROR_SUCCESS);
  ASSERT_TRUE(WriteBytes(bundle + L"\\Contents\\x.vst3", "earlier"));
  // Neither the added bundle nor the installation folder has been made by this test yet, so the
  // final comparison requires both to be gone.
  const Snapshot before = TakeSnapshot({bundle, added, dir}, UninstallKeyPath);
  // What the attempt had done when it was killed.
  SHCreateDirectoryExW(nullptr, (copy + L"\\Contents").c_str(), nullptr);
  WriteBytes(copy + L"\\Contents\\x.vst3", "earlier");
  WriteBytes(bundle + L"\\Contents\\x.vst3", "new");
  // A file the earlier bundle never had: copying the old files over the new ones would leave it
  // behind, so the restore has to replace the bundle as a whole.
  WriteBytes(bundle + L"\\only-new.dll", "new");
  SHCreateDirectoryExW(nullptr, added.c_str(), nullptr);
  WriteBytes(added + L"\\x", "new");
  RegisterInstallLocation(dir);
  // The K line has an empty backup field because no uninstall key existed before the attempt. B
  // pairs the overwritten bundle with its copy, and E names the bundle to be removed.
  WriteText(journalFile, L"ZVJOURNAL 1\nP\t7\t1\nI\t" + dir + L"\nD\t" + dir + L"\nK\t" + UninstallKeyPath +
                             L"\t\nB\t" + bundle + L"\t" + copy + L"\nE\t" + added + L"\n");
  // Emptied so that the text checked below comes from this replay alone.
  InProcessHelperAsked.clear();
  EXPECT_EQ(CompleteInterruptedInstall(journalFile), InterruptedInstall::kUndone);
  // The first 12 characters are exactly the command name; what follows it is not compared.
  EXPECT_EQ(InProcessHelperAsked.substr(0, 12), L"/vst3restore");
  EXPECT_EQ(SnapshotDifference(before, TakeSnapshot({bundle, added, dir}, UninstallKeyPath)), "");
  ElevatedHelperStart = savedStart;
  // The bundle is not under the scratch root, so the test removes it itself.
  RemoveTree(bundle);
}

}  // namespace
