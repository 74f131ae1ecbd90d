/*
 * Unpacks prepared 7z archives into scratch folders and compares the result on disk, byte for
 * byte, with the source trees they were packed from. A file that is damaged, blocked or badly
 * named is expected to be left out while the call still returns true; false is expected for an
 * archive that cannot be opened at all. The shared PayloadProgress is checked beside the tree,
 * because skipped bytes must keep it below 100. Tests that need to see it move or stay put set it
 * to -1 before the call.
 */
#include "payload/unpack_archive.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/install_state.h"
#include "payload/file_write.h"
#include "payload/folder_plan.h"
#include "tests/payload/unpack_fixtures.h"
#include "tests/support/test_paths.h"

namespace {

// An absent fixture is reported here by name, as otherwise it would only show up as an archive
// that cannot be opened.
bool Unpack(const std::wstring& fixture, const std::wstring& target) {
  std::string archive = FixtureBytes(fixture);
  EXPECT_FALSE(archive.empty()) << "fixture " << Narrow(fixture) << " missing";
  return UnpackArchive(reinterpret_cast<const BYTE*>(archive.data()), archive.size(), target);
}

// The files of the "basic" tree; its empty folder "emptydir" is not among them.
const wchar_t* const BasicFiles[] = {L"a\\b\\c.txt", L"bin\\data.bin", L"empty.dat", L"prog.exe",
                                     L"readme.txt"};
const std::set<std::wstring> BasicTree = {L"a\\",         L"a\\b\\",        L"a\\b\\c.txt",
                                          L"bin\\",       L"bin\\data.bin", L"empty.dat",
                                          L"prog.exe",    L"readme.txt"};

// Existence has a check of its own, so that a missing file is reported as missing and not just as
// different bytes.
void ExpectBasicFile(const std::wstring& target, const std::wstring& file) {
  EXPECT_TRUE(FileExists(target + L"\\" + file)) << Narrow(file);
  EXPECT_EQ(ReadBytes(target + L"\\" + file), FixtureBytes(L"basic\\" + file)) << Narrow(file);
}

TEST(UnpackPercent, RunsFromTenToHundredOverTheBytes) {
  struct Case {
    uint64_t processed, total;
    int32_t percent;
  };
  // The value is 10 + 90 * processed / total, rounded down: 1 of 3 gives 10 + 30 = 40, and 1520 of
  // 1624 gives 10 + 84 = 94. A total of 0 counts as finished, which also avoids the division. One
  // byte short of 2^40 must still read 99, so 100 appears at the very end and the product must not
  // be cut to 32 bits.
  const Case cases[] = {
      {0, 0, 100},       {0, 10, 10},       {1, 3, 40},  {2, 3, 70},  {3, 3, 100},
      {1, 1000, 10},     {999, 1000, 99},   {1520, 1624, 94},
      {(1ull << 40) - 1, 1ull << 40, 99},   {1ull << 40, 1ull << 40, 100},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UnpackPercent(c.processed, c.total), c.percent) << c.processed << "/" << c.total;
}

TEST(EntryRelativePath, TurnsForwardSlashesIntoBackslashes) {
  // A backslash already in the name stays as it is, so x\y/z becomes x\y\z, and an empty name
  // stays empty.
  const std::pair<std::u16string, std::wstring> cases[] = {
      {u"a/b/c.txt", L"a\\b\\c.txt"}, {u"plain.txt", L"plain.txt"}, {u"x\\y/z", L"x\\y\\z"},
      {u"中文/名称.txt", L"中文\\名称.txt"}, {u"", L""}};
  for (const auto& [name, path] : cases)
    EXPECT_EQ(EntryRelativePath(reinterpret_cast<const UInt16*>(name.c_str())), path);
}

// The parameter is the name of a fixture archive. All of them hold the same "basic" tree, so one
// test body serves each coder.
class UnpackCoder : public testing::TestWithParam<const wchar_t*> {};

TEST_P(UnpackCoder, WritesEveryFileWithItsBytes) {
  std::wstring target = ScratchDir();
  PayloadProgress.exchange(-1);
  ASSERT_TRUE(Unpack(GetParam(), target));
  EXPECT_EQ(ListTree(target), BasicTree) << "nested folders made, empty folder entry not";
  for (const wchar_t* file : BasicFiles) ExpectBasicFile(target, file);
  EXPECT_EQ(ReadBytes(target + L"\\empty.dat"), "");
  EXPECT_EQ(PayloadProgress.load(), 100);
}

// Test names may not contain a dot, so the generator cuts the file name there: "lzma2.7z" runs as
// "lzma2". The part before the dot must therefore be unique in the list.
INSTANTIATE_TEST_SUITE_P(Coders, UnpackCoder,
                         testing::Values(L"copy.7z", L"lzma.7z", L"lzma2.7z", L"lzma2_nonsolid.7z",
                                         L"bcj_x86.7z", L"bcj2_lzma2.7z", L"bcj2_lzma.7z",
                                         L"lzma_ring.7z", L"lzma2_ring.7z"),
                         [](const testing::TestParamInfo<const wchar_t*>& info) {
                           std::string name = Narrow(info.param);
                           return name.substr(0, name.find('.'));
                         });

// Every file of a fixture's source tree, byte for byte, and nothing else below `target`.
void ExpectTree(const std::wstring& target, const std::wstring& fixture,
                const std::set<std::wstring>& missing = {}) {
  std::set<std::wstring> expected;
  for (const std::wstring& entry : ListTree(FixturePath(fixture)))
    if (!missing.count(entry)) expected.insert(entry);
  // `missing` names files, so the folders they lie in remain expected: a folder has to exist even
  // if its file was lost.
  EXPECT_EQ(ListTree(target), expected);
  for (const std::wstring& file : expected)
    if (file.back() != L'\\') {
      EXPECT_EQ(ReadBytes(target + L"\\" + file), FixtureBytes(fixture + L"\\" + file)) << Narrow(file);
    }
}

// Adds up file sizes from the source tree. `files` must hold no folder entries, since those have
// no bytes to read.
uint64_t TreeBytes(const std::wstring& fixture, const std::set<std::wstring>& files) {
  uint64_t total = 0;
  for (const std::wstring& file : files) total += FixtureBytes(fixture + L"\\" + file).size();
  return total;
}

TEST(UnpackArchive, ManyFoldersOnSeveralWorkersWriteOneTree) {
  // The interleaving of the workers differs from run to run, so three rounds give an ordering
  // mistake more chances to show.
  for (int round = 0; round < 3; ++round) {
    std::wstring target = ScratchDir();
    PayloadProgress.exchange(-1);
    ASSERT_TRUE(Unpack(L"many_folders.7z", target));
    ExpectTree(target, L"many_folders");
    EXPECT_EQ(PayloadProgress.load(), 100);
    if (UsableProcessors() > 1) {
      EXPECT_GT(LastUnpackWorkers(), 1u) << "eight folders on more than one processor";
    }
  }
}

TEST(UnpackArchive, DamagedFolderLosesItsFilesAndTheOthersAreWritten) {
  std::set<std::wstring> damaged;
  std::string names = FixtureBytes(L"damaged_folder.txt");
  // Takes one name per line. Text after the last newline is dropped, so the list must end in a
  // newline for its last name to count.
  for (size_t at = 0, end; (end = names.find('\n', at)) != std::string::npos; at = end + 1)
    damaged.insert(Widen(names.substr(at, end - at)));
  // Guards the test itself: with an empty or misread list, the comparison below would expect the
  // wrong tree.
  ASSERT_EQ(damaged.size(), 3u);
  std::wstring target = ScratchDir();
  PayloadProgress.exchange(-1);
  ASSERT_TRUE(Unpack(L"damaged_folder.7z", target)) << "single files failing never fail the archive";
  ExpectTree(target, L"many_folders", damaged);

  // Folder entries are left out here because TreeBytes reads each name as a file.
  std::set<std::wstring> all;
  for (const std::wstring& entry : ListTree(FixturePath(L"many_folders")))
    if (entry.back() != L'\\') all.insert(entry);
  const uint64_t total = TreeBytes(L"many_folders", all);
  EXPECT_EQ(PayloadProgress.load(), UnpackPercent(total - TreeBytes(L"many_folders", damaged), total))
      << "the damaged folder's bytes never count";
}

TEST(UnpackArchive, EarlierLayoutOfOneDataAndOneBranchFilteredFolder) {
  std::wstring target = ScratchDir();
  ASSERT_TRUE(Unpack(L"old_layout.7z", target));
  ExpectTree(target, L"old_layout");
}

TEST(UnpackArchive, FileWithAWrongCrcIsNotWritten) {
  std::wstring target = ScratchDir();
  ASSERT_TRUE(Unpack(L"badcrc.7z", target));
  EXPECT_EQ(ListTree(target), (std::set<std::wstring>{L"good1.txt", L"good2.txt"}));
  EXPECT_EQ(ReadBytes(target + L"\\good1.txt"), FixtureBytes(L"badcrc\\good1.txt"));
  EXPECT_EQ(ReadBytes(target + L"\\good2.txt"), FixtureBytes(L"badcrc\\good2.txt"));
  EXPECT_EQ(PayloadProgress.load(), 94) << "the skipped file's bytes never count";
}

// Unlike the damaged folder above, which costs three files, only the first file is lost here. The
// two after it must still arrive with their right bytes.
TEST(UnpackArchive, FailedFolderDecodingSkipsOnlyTheFileThatDecodedIt) {
  std::wstring target = ScratchDir();
  ASSERT_TRUE(Unpack(L"corrupt_folder.7z", target));
  EXPECT_EQ(ListTree(target), (std::set<std::wstring>{L"second.txt", L"third.txt"}));
  EXPECT_EQ(ReadBytes(target + L"\\second.txt"), FixtureBytes(L"corrupt_folder\\second.txt"));
  EXPECT_EQ(ReadBytes(target + L"\\third.txt"), FixtureBytes(L"corrupt_folder\\third.txt"));
}

TEST(UnpackArchive, OnlyEmptyFilesEndAtHundred) {
  std::wstring target = ScratchDir();
  PayloadProgress.exchange(-1);
  // With no bytes to unpack the total is 0, the case that UnpackPercent answers with 100.
  ASSERT_TRUE(Unpack(L"empty_only.7z", target));
  EXPECT_EQ(ListTree(target), (std::set<std::wstring>{L"e0.txt", L"sub\\", L"sub\\e1.txt"}));
  EXPECT_EQ(ReadBytes(target + L"\\sub\\e1.txt"), "");
  EXPECT_EQ(PayloadProgress.load(), 100);
}

TEST(UnpackArchive, EntryNamesThatLeaveTheTargetAreNotWritten) {
  std::wstring scratch = ScratchDir();
  // The target is a folder inside the scratch folder, so an entry that climbs out of it by one
  // level still shows in the listing of `scratch`.
  std::wstring target = scratch + L"\\target";
  ASSERT_TRUE(CreateDirectoryW(target.c_str(), nullptr));
  ASSERT_TRUE(Unpack(L"zipslip.7z", target));
  EXPECT_EQ(ListTree(scratch),
            (std::set<std::wstring>{L"target\\", L"target\\ok.txt", L"target\\okdir\\",
                                    L"target\\okdir\\ok2.txt"}));
  EXPECT_EQ(ReadBytes(target + L"\\okdir\\ok2.txt"), "safe too\n");
  // Absolute paths lie outside what ListTree can see and are looked up one by one. The last name
  // is relative and so is looked for in the current folder.
  for (const wchar_t* elsewhere : {L"C:\\evil4.txt", L"C:\\evil5.txt", L"C:\\evil6.txt",
                                   L"C:\\evil7.txt", L"C:\\zvtest\\evil.txt", L"evil4.txt"})
    EXPECT_FALSE(FileExists(elsewhere)) << Narrow(elsewhere);
  // 10 + 90 * 14 / 210 = 10 + 6 = 16.
  EXPECT_EQ(PayloadProgress.load(), 16) << "only the 14 bytes of the safe files of 210 count";
}

TEST(UnpackArchive, EntryNamesThatOpenDevicesAreNotWritten) {
  std::wstring target = ScratchDir();
  PayloadProgress.exchange(-1);
  ASSERT_TRUE(Unpack(L"devices.7z", target));
  EXPECT_EQ(ListTree(target), (std::set<std::wstring>{L"file.txt"})) << "no folder made for them";
  EXPECT_EQ(ReadBytes(target + L"\\file.txt"), "a file\n");
  // 10 + 90 * 7 / 152 = 10 + 4 = 14, rounded down.
  EXPECT_EQ(PayloadProgress.load(), 14) << "only the 7 bytes of file.txt of 152 count";
}

TEST(UnpackArchive, OverwritesArchiveFilesAndLeavesOthersAlone) {
  std::wstring target = ScratchDir();
  // Should the old content be longer than the new, a file opened without truncation would keep its
  // tail and fail the byte comparison.
  ASSERT_TRUE(WriteBytes(target + L"\\readme.txt", std::string(10000, 'o')));
  ASSERT_TRUE(CreateDirectoryW((target + L"\\bin").c_str(), nullptr));
  // A foreign file in a folder that the archive also uses shows that existing folders are entered,
  // not replaced.
  ASSERT_TRUE(WriteBytes(target + L"\\bin\\settings.ini", "mine"));
  ASSERT_TRUE(WriteBytes(target + L"\\keep.txt", "keep"));
  ASSERT_TRUE(Unpack(L"lzma2.7z", target));
  for (const wchar_t* file : BasicFiles) ExpectBasicFile(target, file);
  EXPECT_EQ(ReadBytes(target + L"\\bin\\settings.ini"), "mine");
  EXPECT_EQ(ReadBytes(target + L"\\keep.txt"), "keep");
}

TEST(UnpackArchive, FileThatCannotBeCreatedIsSkipped) {
  std::wstring target = ScratchDir();
  std::wstring held = target + L"\\readme.txt";
  ASSERT_TRUE(WriteBytes(held, "held open"));
  // Share mode 0 refuses every further open of the file while this handle lives. It has to be
  // closed before the content can be read back below.
  HANDLE holder = CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(Unpack(L"lzma2.7z", target));
  CloseHandle(holder);
  EXPECT_EQ(ReadBytes(held), "held open");
  for (const wchar_t* file : {L"a\\b\\c.txt", L"bin\\data.bin", L"prog.exe"}) ExpectBasicFile(target, file);
}

// Makes the first write of the run fail or stop short; later writes go through.
int WritesSeen = 0;
// Chooses between the two ways a write can break: false makes the call fail with nothing written,
// true makes it succeed with half the bytes.
bool StopFirstShort = false;
BOOL WINAPI FirstWriteBreaks(HANDLE file, LPCVOID data, DWORD count, LPDWORD written, LPOVERLAPPED) {
  if (WritesSeen++ > 0) return WriteFile(file, data, count, written, nullptr);
  // WriteFile returns TRUE here although only count / 2 bytes reached the file, so a caller that
  // looks at the result alone would keep a truncated file.
  if (StopFirstShort) return WriteFile(file, data, count / 2, written, nullptr);
  *written = 0;
  return FALSE;
}

TEST(UnpackArchive, FileWhoseWritingBrokeOffIsDeletedAndTheRestIsWritten) {
  for (bool stopShort : {false, true}) {
    std::wstring target = ScratchDir();
    WritesSeen = 0;
    StopFirstShort = stopShort;
    SetWriteFileHookForTesting(FirstWriteBreaks);
    bool unpacked = Unpack(L"lzma2.7z", target);
    // Taken out before the ASSERT, which leaves the test at once on failure and would hand the
    // hook on to later tests.
    SetWriteFileHookForTesting(nullptr);
    ASSERT_TRUE(unpacked);
    // a/b/c.txt is the first file with bytes.
    EXPECT_FALSE(FileExists(target + L"\\a\\b\\c.txt")) << stopShort;
    // Only the file is deleted; the folders made for it stay.
    EXPECT_TRUE(FolderExists(target + L"\\a\\b"));
    for (const wchar_t* file : {L"bin\\data.bin", L"empty.dat", L"prog.exe", L"readme.txt"})
      ExpectBasicFile(target, file);
  }
}

TEST(UnpackArchive, RefusesWhatCannotBeOpened) {
  std::string whole = FixtureBytes(L"lzma2.7z");
  // A 7z archive keeps its header at the end, so both the cut in half and the loss of the last 20
  // bytes damage it while the signature at the front stays intact.
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"signature and zeros", std::string("7z\xBC\xAF\x27\x1C", 6) + std::string(40, '\0')},
      {"truncated", whole.substr(0, whole.size() / 2)},
      {"header cut off", whole.substr(0, whole.size() - 20)},
      // Consistent CRCs, but no names property: the decoder opens it and keeps no name table.
      {"no file names", FixtureBytes(L"nameless.7z")},
  };
  for (const auto& [what, bytes] : cases) {
    std::wstring target = ScratchDir();
    PayloadProgress.exchange(-1);
    EXPECT_FALSE(UnpackArchive(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), target)) << what;
    // Progress still at -1 shows that the refusal came before any progress was published.
    EXPECT_EQ(PayloadProgress.load(), -1) << what;
    EXPECT_TRUE(ListTree(target).empty()) << what;
  }
}

}  // namespace
