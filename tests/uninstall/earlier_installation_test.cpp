#include "uninstall/earlier_installation.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "app/config.h"
#include "app/resources.h"
#include "app/version_strings.h"
#include "tests/support/test_links.h"
#include "tests/support/test_paths.h"
#include "uninstall/path_compare.h"
#include "uninstall/removal.h"

namespace {

using List = std::vector<std::wstring>;

const List kProtected = {L"C:\\windows", L"C:\\Program Files", L"C:\\Program Files (x86)",
                         L"C:\\ProgramData", L"C:\\users\\zv"};

TEST(EarlierInstallation, WhatTheRegisteredLocationIs) {
  struct Case {
    const wchar_t* location;  // as NormalisedLocation gives it
    bool ours;
    bool protectedFolder;
    bool sameOnDisk;
    EarlierInstall kind;
  } cases[] = {
      {L"", true, false, false, EarlierInstall::kNone},
      {L"E:\\Apps\\Lirvox", true, false, true, EarlierInstall::kInPlace},
      // One directory in other letters: still in place, never "another".
      {L"e:\\apps\\LIRVOX", true, false, true, EarlierInstall::kInPlace},
      {L"D:\\Old\\Lirvox", true, false, false, EarlierInstall::kElsewhere},
      // Not this product's uninstaller there: a folder of the user's.
      {L"D:\\Old\\Lirvox", false, false, false, EarlierInstall::kNone},
      {L"E:\\Apps\\Lirvox", false, false, true, EarlierInstall::kNone},
      // The same folder under another name (a link, a short name): never touched.
      {L"D:\\Old\\Lirvox", true, false, true, EarlierInstall::kNone},
      // Nested in one another, either way.
      {L"E:\\Apps", true, false, false, EarlierInstall::kNone},
      {L"E:\\Apps\\Lirvox\\Sub", true, false, false, EarlierInstall::kNone},
      // What the uninstaller itself refuses: protected folders, a drive root, wildcards.
      {L"C:\\windows", true, true, false, EarlierInstall::kNone},
      {L"C:\\Program Files", true, true, false, EarlierInstall::kNone},
      {L"C:\\users\\zv", true, true, false, EarlierInstall::kNone},
      {L"E:\\Apps\\Lirvox", true, true, true, EarlierInstall::kNone},
      {L"D:\\", true, false, false, EarlierInstall::kNone},
      {L"D:\\Old\\Lirv?x", true, false, false, EarlierInstall::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.location));
    EarlierFacts facts;
    facts.location = c.location;
    facts.ours = c.ours;
    facts.protectedFolder = c.protectedFolder;
    facts.sameFolderAsNew = c.sameOnDisk;
    EXPECT_EQ(JudgeEarlierInstallation(facts, L"E:\\Apps\\Lirvox"), c.kind);
  }
}

TEST(EarlierInstallation, OnlyThisProductsUninstallerCounts) {
  const std::wstring running =
      L"\xFEFF[基本信息]\r\nname=Lirvox\r\npublisher=沃澜\r\n[发布]\r\nfiles=Lirvox.exe,a.dll\r\n";
  const std::wstring noMark = running.substr(1);
  struct Case {
    std::wstring earlier;
    const wchar_t* versionName;
    bool mainThere;
    bool ours;
  } cases[] = {
      {running, L"Lirvox", true, true},
      // An older release lists other files: still ours.
      {L"\xFEFF[基本信息]\r\nname=Lirvox\r\npublisher=沃澜\r\n[发布]\r\nfiles=old.exe\r\nmain_exe=old.exe\r\n",
       L"Lirvox", true, true},
      {running, L"Lirvox", false, false},         // its main program is gone
      {running, L"Other", true, false},           // another product's version resource
      {running, L"", true, false},                // none at all
      {noMark, L"Lirvox", true, false},           // a text that is no configuration of ours
      {L"", L"Lirvox", true, false},
      {L"\xFEFF[基本信息]\r\nname=Lirvox\r\npublisher=沃澜\r\n", L"Lirvox", true, false},  // no list
      {L"\xFEFF[基本信息]\r\nname=Lirvox\r\npublisher=沃澜\r\n[发布]\r\nfiles=\r\n", L"Lirvox", true, false},
      {L"\xFEFF[基本信息]\r\nname=Other\r\npublisher=沃澜\r\n[发布]\r\nfiles=a.exe\r\n", L"Lirvox", true,
       false},
      {L"\xFEFF[基本信息]\r\nname=Lirvox\r\npublisher=别家\r\n[发布]\r\nfiles=a.exe\r\n", L"Lirvox", true,
       false},
      // A main program that would lead out of the folder.
      {L"\xFEFF[基本信息]\r\nname=Lirvox\r\npublisher=沃澜\r\n[发布]\r\nfiles=a.exe\r\nmain_exe=..\\x.exe\r\n",
       L"Lirvox", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.earlier) + " / " + Narrow(c.versionName));
    std::wstring asked;
    EXPECT_EQ(IsThisProductsUninstaller(c.earlier, c.versionName, running,
                                        [&](const std::wstring& mainExe) {
                                          asked = mainExe;
                                          return c.mainThere;
                                        }),
              c.ours);
  }
}

TEST(EarlierInstallation, ProductNameOfAVersionResource) {
  EXPECT_EQ(VersionStringOfFile(BuildPath(L"sample\\LirvoxSetup.exe"), L"ProductName"), L"Lirvox");
  EXPECT_EQ(VersionStringOfFile(BuildPath(L"sample\\LirvoxSetup.exe"), L"FileDescription"),
            L"Lirvox 安装程序");
  EXPECT_EQ(VersionStringOfFile(BuildPath(L"sample\\LirvoxSetup.exe"), L"NoSuchKey"), L"");
  EXPECT_EQ(VersionStringOfFile(BuildPath(L"sample\\release\\Lirvox.exe"), L"ProductName"), L"");
  // Cut anywhere, the block answers nothing rather than reading past its end.
  const std::string block = ResourceOfFile(BuildPath(L"sample\\LirvoxSetup.exe"), 1, RT_VERSION);
  ASSERT_GT(block.size(), 100u);
  for (size_t cut = 0; cut < block.size(); cut += 7) {
    std::string damaged = block.substr(0, cut);
    VersionStringValue(damaged, L"ProductName");
  }
  std::string lying = block;
  lying[0] = '\xff';
  lying[1] = '\xff';  // a length past the end
  EXPECT_EQ(VersionStringValue(lying, L"ProductName"), L"");
}

TEST(EarlierInstallation, StaleEntries) {
  struct Case {
    List earlier;
    List current;
    List stale;
  } cases[] = {
      {{L"Lirvox.exe", L"old.dll", L"uninstall.exe"}, {L"Lirvox.exe"}, {L"old.dll"}},
      // Names as Windows compares them: case and either separator do not make another file.
      {{L"DOCS\\Read.TXT", L"DSP/models/a.bin", L"说明.txt"},
       {L"docs/read.txt", L"DSP\\Models\\A.bin", L"说明.TXT"},
       {}},
      {{L"a\\b.bin", L"a\\c.bin", L"Uninstall.EXE"}, {L"a\\c.bin", L""}, {L"a\\b.bin"}},
      {{}, {L"Lirvox.exe"}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(StaleEntries(c.earlier, c.current), c.stale);

}

// The sample installer carries the sample configuration as RCDATA 101, as every uninstaller does.
TEST(EarlierInstallation, ReadsTheListOfAnUninstallerWithoutRunningIt) {
  std::wstring files;
  ASSERT_TRUE(ReadInstalledReleaseList(BuildPath(L"sample\\LirvoxSetup.exe"), &files));
  EXPECT_EQ(files.rfind(L"Lirvox.exe,DSP\\presets\\Studio.json,", 0), 0u) << Narrow(files);

  const std::wstring dir = ScratchDir();
  ASSERT_TRUE(WriteBytes(dir + L"\\text.exe", "MZ but no program"));
  for (const std::wstring& path : {BuildPath(L"sample\\release\\Lirvox.exe"), dir + L"\\text.exe",
                                   dir + L"\\missing.exe", dir}) {
    SCOPED_TRACE(Narrow(path));
    files = L"untouched";
    EXPECT_FALSE(ReadInstalledReleaseList(path, &files));
    EXPECT_EQ(files, L"untouched");
  }
}

void Put(const std::wstring& path, const std::string& bytes = "x") {
  SHCreateDirectoryExW(nullptr, path.substr(0, path.rfind(L'\\')).c_str(), nullptr);
  ASSERT_TRUE(WriteBytes(path, bytes)) << Narrow(path);
}

struct EarlierFiles : testing::Test {
  void SetUp() override {
    scratch = ScratchDir();
    PreviousInstallation = {};
    // The installer that judges is the sample's, as the earlier copies below are.
    ASSERT_TRUE(ReadInstalledConfig(BuildPath(L"sample\\LirvoxSetup.exe"), &SetupConfig));
  }
  void TearDown() override {
    for (const std::wstring& link : links) RemoveFolderLink(link);
    PreviousInstallation = {};
    SetupConfig.clear();
  }
  bool Link(const std::wstring& link, const std::wstring& target) {
    links.push_back(link);
    return MakeFolderLink(link, target);
  }
  // A directory as the sample installer leaves it: its listed files and its uninstaller, whose
  // list is the sample's own.
  void PutSampleInstallation(const std::wstring& dir) {
    std::wstring files;
    ASSERT_TRUE(ReadInstalledReleaseList(BuildPath(L"sample\\LirvoxSetup.exe"), &files));
    for (const std::wstring& entry : BuildRemovalList(files))
      if (entry != L"uninstall.exe") Put(dir + L"\\" + entry);
    ASSERT_TRUE(CopyFileW(BuildPath(L"sample\\LirvoxSetup.exe").c_str(),
                          (dir + L"\\uninstall.exe").c_str(), FALSE));
    sampleFiles = files;
  }
  std::wstring scratch;
  std::wstring sampleFiles;
  List links;
};

TEST_F(EarlierFiles, UnsafeEntriesAndLinksOnTheWayAreSkipped) {
  const std::wstring dir = scratch + L"\\Lirvox", outside = scratch + L"\\outside";
  Put(scratch + L"\\x");
  Put(outside + L"\\kept.txt");
  Put(dir + L"\\listed.txt");
  Put(dir + L"\\real\\listed.txt");
  if (!Link(dir + L"\\via", outside)) GTEST_SKIP() << "no folder links on this system";

  const List deleted = DeleteListedFiles(
      dir, {L"..\\x", L"via\\kept.txt", L"C:\\x", L"listed.txt", L"real\\listed.txt", L"none.txt"});
  EXPECT_EQ(deleted, (List{L"listed.txt", L"real\\listed.txt"}));
  EXPECT_TRUE(FileExists(scratch + L"\\x"));
  EXPECT_TRUE(FileExists(outside + L"\\kept.txt"));

  // The folder a link names is never removed, nor is one that still holds anything.
  Put(dir + L"\\full\\mine.txt");
  RemoveEmptyFolders(dir, {L"real", L"via", L"full", L"..\\outside"});
  EXPECT_FALSE(FolderExists(dir + L"\\real"));
  EXPECT_TRUE(IsFolderLink(dir + L"\\via"));
  EXPECT_TRUE(FileExists(outside + L"\\kept.txt"));
  EXPECT_TRUE(FileExists(dir + L"\\full\\mine.txt"));
}

TEST_F(EarlierFiles, InPlaceOnlyWhatTheNewReleaseNoLongerLists) {
  const std::wstring dir = scratch + L"\\Lirvox";
  PutSampleInstallation(dir);
  Put(dir + L"\\my-notes.txt");
  Put(dir + L"\\luyin\\take1.wav");
  NoteEarlierInstallation(dir, dir);
  ASSERT_EQ(PreviousInstallation.kind, EarlierInstall::kInPlace);

  // The new release drops the impulses (their folder empties) and one preset, and renames the
  // main program's case.
  std::wstring next = sampleFiles;
  for (const wchar_t* dropped : {L",DSP\\impulses\\room.wav", L",DSP\\presets\\Radio.json"})
    next.erase(next.find(dropped), wcslen(dropped));
  next.replace(0, wcslen(L"Lirvox.exe"), L"LIRVOX.exe");
  RemoveEarlierLeftovers(dir, next);

  EXPECT_FALSE(FileExists(dir + L"\\DSP\\impulses\\room.wav"));
  EXPECT_FALSE(FolderExists(dir + L"\\DSP\\impulses"));
  EXPECT_FALSE(FileExists(dir + L"\\DSP\\presets\\Radio.json"));
  for (const wchar_t* kept : {L"Lirvox.exe", L"DSP\\presets\\Studio.json", L"uninstall.exe",
                              L"my-notes.txt", L"luyin\\take1.wav", L"docs\\LICENSE.txt"})
    EXPECT_TRUE(FileExists(dir + L"\\" + kept)) << Narrow(kept);

  // The note is used once.
  Put(dir + L"\\DSP\\presets\\Radio.json");
  RemoveEarlierLeftovers(dir, next);
  EXPECT_TRUE(FileExists(dir + L"\\DSP\\presets\\Radio.json"));
}

TEST_F(EarlierFiles, ElsewhereItsListedFilesAndUninstallerGo) {
  const std::wstring earlier = scratch + L"\\Old\\Lirvox", now = scratch + L"\\New\\Lirvox";
  SHCreateDirectoryExW(nullptr, now.c_str(), nullptr);
  PutSampleInstallation(earlier);
  Put(earlier + L"\\my-notes.txt");
  Put(earlier + L"\\DSP\\user\\mine.json");
  Put(earlier + L"\\zvrvc\\voice.bin");
  NoteEarlierInstallation(earlier + L"\\", now);
  ASSERT_EQ(PreviousInstallation.kind, EarlierInstall::kElsewhere);

  // Another directory than the one noted: nothing happens.
  RemoveEarlierLeftovers(scratch + L"\\Other", L"");
  EXPECT_TRUE(FileExists(earlier + L"\\uninstall.exe"));

  NoteEarlierInstallation(earlier, now);
  RemoveEarlierLeftovers(now, sampleFiles);
  for (const std::wstring& entry : BuildRemovalList(sampleFiles))
    EXPECT_FALSE(FileExists(earlier + L"\\" + entry)) << Narrow(entry);
  EXPECT_FALSE(FolderExists(earlier + L"\\docs"));
  EXPECT_FALSE(FolderExists(earlier + L"\\DSP\\presets"));
  EXPECT_TRUE(FileExists(earlier + L"\\my-notes.txt"));
  EXPECT_TRUE(FileExists(earlier + L"\\DSP\\user\\mine.json"));
  EXPECT_TRUE(FileExists(earlier + L"\\zvrvc\\voice.bin"));

  // With nothing of the user's left, the folders the list emptied go, and the directory with them.
  const std::wstring bare = scratch + L"\\Bare\\Lirvox";
  PutSampleInstallation(bare);
  NoteEarlierInstallation(bare, now);
  RemoveEarlierLeftovers(now, sampleFiles);
  EXPECT_FALSE(FolderExists(bare));
  EXPECT_TRUE(FolderExists(scratch + L"\\Bare"));
}

TEST_F(EarlierFiles, NothingIsTouchedWithoutAReadableUninstaller) {
  const std::wstring earlier = scratch + L"\\Old\\Lirvox", now = scratch + L"\\New\\Lirvox";
  SHCreateDirectoryExW(nullptr, now.c_str(), nullptr);
  PutSampleInstallation(earlier);

  ASSERT_TRUE(DeleteFileW((earlier + L"\\uninstall.exe").c_str()));
  NoteEarlierInstallation(earlier, now);
  EXPECT_EQ(PreviousInstallation.kind, EarlierInstall::kNone);
  RemoveEarlierLeftovers(now, L"");

  // An "uninstall.exe" that carries no configuration.
  ASSERT_TRUE(CopyFileW(BuildPath(L"sample\\release\\Lirvox.exe").c_str(),
                        (earlier + L"\\uninstall.exe").c_str(), FALSE));
  NoteEarlierInstallation(earlier, now);
  EXPECT_EQ(PreviousInstallation.kind, EarlierInstall::kNone);
  RemoveEarlierLeftovers(now, L"");

  for (const std::wstring& entry : BuildRemovalList(sampleFiles))
    EXPECT_TRUE(FileExists(earlier + L"\\" + entry)) << Narrow(entry);
}

// The registration can name anything; only this product's copy outside the protected folders is
// ever touched, however the location is spelled. The scratch "home" stands in for the profile.
TEST_F(EarlierFiles, WhatTheRegistrationNamesOnDisk) {
  const std::wstring now = scratch + L"\\New\\Lirvox", home = scratch + L"\\Home Folder Of Zv";
  const std::wstring genuine = scratch + L"\\Old\\Lirvox", foreign = scratch + L"\\Photos";
  SHCreateDirectoryExW(nullptr, now.c_str(), nullptr);
  PutSampleInstallation(genuine);
  PutSampleInstallation(home);
  // Another program's uninstaller beside the user's photos: an executable without our text.
  Put(foreign + L"\\Lirvox.exe");
  ASSERT_TRUE(CopyFileW(BuildPath(L"sample\\release\\Lirvox.exe").c_str(),
                        (foreign + L"\\uninstall.exe").c_str(), FALSE));
  const List protectedFolders = {L"C:\\windows", L"C:\\Program Files", home};

  wchar_t shortName[MAX_PATH] = {};
  GetShortPathNameW(home.c_str(), shortName, MAX_PATH);
  const bool haveLinks = Link(scratch + L"\\ToHome", home) && Link(scratch + L"\\ToOld", genuine);
  struct Case {
    std::wstring registered;
    EarlierInstall kind;
  } cases[] = {
      {genuine, EarlierInstall::kElsewhere},
      {genuine + L"\\", EarlierInstall::kElsewhere},
      {foreign, EarlierInstall::kNone},
      {scratch + L"\\Missing", EarlierInstall::kNone},
      {home, EarlierInstall::kNone},
      {home + L"\\.", EarlierInstall::kNone},
      {home + L"\\", EarlierInstall::kNone},
      {scratch + L"\\\\Home Folder Of Zv", EarlierInstall::kNone},
      {home + L" ", EarlierInstall::kNone},
      {home + L".", EarlierInstall::kNone},
      {L"\\\\?\\" + home, EarlierInstall::kNone},
      {shortName, EarlierInstall::kNone},
      {haveLinks ? scratch + L"\\ToHome" : home, EarlierInstall::kNone},
      {haveLinks ? scratch + L"\\ToOld" : genuine, EarlierInstall::kElsewhere},
  };
  for (Case& c : cases) {
    std::replace(c.registered.begin(), c.registered.end(), L'/', L'\\');
    SCOPED_TRACE(Narrow(c.registered));
    NoteEarlierInstallation(c.registered, now, protectedFolders);
    EXPECT_EQ(PreviousInstallation.kind, c.kind);
  }
  // The same spellings with "/": Windows takes them as separators.
  std::wstring slashed = home;
  std::replace(slashed.begin(), slashed.end(), L'\\', L'/');
  NoteEarlierInstallation(slashed, now, protectedFolders);
  EXPECT_EQ(PreviousInstallation.kind, EarlierInstall::kNone);
  // Without the protection the same copy would go: it is the protection that keeps it.
  NoteEarlierInstallation(home + L"\\.", now, {});
  EXPECT_EQ(PreviousInstallation.kind, EarlierInstall::kElsewhere);
  EXPECT_EQ(PreviousInstallation.location, home);

  for (const std::wstring& entry : BuildRemovalList(sampleFiles))
    EXPECT_TRUE(FileExists(home + L"\\" + entry)) << Narrow(entry);
  EXPECT_TRUE(FileExists(foreign + L"\\uninstall.exe"));
}

TEST(EarlierInstallation, SameFolderOnDisk) {
  const std::wstring dir = ScratchDir();
  SHCreateDirectoryExW(nullptr, (dir + L"\\a").c_str(), nullptr);
  SHCreateDirectoryExW(nullptr, (dir + L"\\b").c_str(), nullptr);
  EXPECT_TRUE(SameFolderOnDisk(dir + L"\\a", dir + L"\\A\\"));
  EXPECT_FALSE(SameFolderOnDisk(dir + L"\\a", dir + L"\\b"));
  EXPECT_TRUE(SameFolderOnDisk(dir + L"\\a", dir + L"\\missing")) << "cannot tell them apart";
  const std::wstring link = dir + L"\\link";
  if (MakeFolderLink(link, dir + L"\\b")) {
    EXPECT_TRUE(SameFolderOnDisk(link, dir + L"\\b"));
    RemoveFolderLink(link);
  }
}

}  // namespace
