#include "uninstall/earlier_installation.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "tests/support/test_links.h"
#include "tests/support/test_paths.h"
#include "uninstall/path_compare.h"
#include "uninstall/removal.h"

namespace {

using List = std::vector<std::wstring>;

const List kProtected = {L"C:\\windows", L"C:\\Program Files", L"C:\\Program Files (x86)",
                         L"C:\\ProgramData", L"C:\\users\\zv"};

TEST(EarlierInstallation, WhatTheRegisteredLocationIs) {
  // Folders holding an "uninstall.exe".
  const List uninstallers = {
      L"E:\\Apps\\Lirvox\\uninstall.exe", L"D:\\Old\\Lirvox\\uninstall.exe",
      L"D:\\uninstall.exe",               L"C:\\windows\\uninstall.exe",
      L"C:\\users\\zv\\uninstall.exe",    L"E:\\Apps\\uninstall.exe",
      L"E:\\Apps\\Lirvox\\Sub\\uninstall.exe"};
  // The file system finds names whatever their case.
  const auto exists = [&](const std::wstring& path) {
    for (const std::wstring& file : uninstallers)
      if (SameIgnoringCase(file, path)) return true;
    return false;
  };
  struct Case {
    const wchar_t* registered;
    const wchar_t* installDir;
    bool sameOnDisk;
    EarlierInstall kind;
  } cases[] = {
      {L"", L"E:\\Apps\\Lirvox", false, EarlierInstall::kNone},
      {L"E:\\Apps\\Lirvox", L"E:\\Apps\\Lirvox", true, EarlierInstall::kInPlace},
      // One directory, other letters or a trailing separator: still in place, never "another".
      {L"e:\\apps\\LIRVOX", L"E:\\Apps\\Lirvox", true, EarlierInstall::kInPlace},
      {L"E:\\Apps\\Lirvox\\", L"E:\\Apps\\Lirvox", true, EarlierInstall::kInPlace},
      {L"D:\\Old\\Lirvox", L"E:\\Apps\\Lirvox", false, EarlierInstall::kElsewhere},
      {L"D:\\Old\\Lirvox\\\\", L"E:\\Apps\\Lirvox", false, EarlierInstall::kElsewhere},
      // The same folder under another name (a link, a short name): never touched.
      {L"D:\\Old\\Lirvox", L"E:\\Apps\\Lirvox", true, EarlierInstall::kNone},
      // Nested in one another, either way.
      {L"E:\\Apps", L"E:\\Apps\\Lirvox", false, EarlierInstall::kNone},
      {L"E:\\Apps\\Lirvox\\Sub", L"E:\\Apps\\Lirvox", false, EarlierInstall::kNone},
      // What the uninstaller itself refuses.
      {L"F:\\Gone\\Lirvox", L"E:\\Apps\\Lirvox", false, EarlierInstall::kNone},
      {L"F:\\Gone\\Lirvox", L"F:\\Gone\\Lirvox", true, EarlierInstall::kNone},
      {L"D:\\", L"E:\\Apps\\Lirvox", false, EarlierInstall::kNone},
      {L"D:", L"E:\\Apps\\Lirvox", false, EarlierInstall::kNone},
      {L"C:\\windows", L"E:\\Apps\\Lirvox", false, EarlierInstall::kNone},
      {L"C:\\WINDOWS\\", L"E:\\Apps\\Lirvox", false, EarlierInstall::kNone},
      {L"C:\\users\\zv", L"E:\\Apps\\Lirvox", false, EarlierInstall::kNone},
      {L"D:\\Old\\Lirv?x", L"E:\\Apps\\Lirvox", false, EarlierInstall::kNone},
      {L"Old\\Lirvox", L"E:\\Apps\\Lirvox", false, EarlierInstall::kNone},
      {L"D:/Old/Lirvox", L"E:\\Apps\\Lirvox", false, EarlierInstall::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.registered) + " -> " + Narrow(c.installDir));
    EXPECT_EQ(JudgeEarlierInstallation(c.registered, c.installDir, exists, kProtected, c.sameOnDisk),
              c.kind);
  }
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
  }
  void TearDown() override {
    for (const std::wstring& link : links) RemoveFolderLink(link);
    PreviousInstallation = {};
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
