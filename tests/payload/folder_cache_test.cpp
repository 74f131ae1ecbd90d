/*
 * Checks ExtractCachedFile, which keeps the last decoded archive folder in a FolderCache and
 * serves files from it, and ArchiveTablesPresent, which tells whether the database has its tables.
 * OpenArchive opens a fixture from memory and passes its cache and the Counted allocator to each
 * extraction. Allocations then shows whether a call decoded the folder again, provided the test
 * resets it first. Some tests change the opened tables to produce ranges and folder numbers that
 * do not fit.
 */
#include "payload/folder_cache.h"

#include <gtest/gtest.h>

#include <7zCrc.h>

#include <string>

#include "payload/archive_tables.h"
#include "payload/memory_look_stream.h"
#include "payload/setup_allocator.h"
#include "tests/payload/unpack_fixtures.h"

namespace {

// Counts the decoder's allocations, so a test can tell whether a folder was decoded again.
int Allocations = 0;
// Only goes up; freeing does not lower it. Opening the archive uses SetupAllocator directly and is
// therefore not counted.
void* CountedAlloc(ISzAllocPtr, size_t size) {
  ++Allocations;
  return SetupAllocator.Alloc(&SetupAllocator, size);
}
void CountedFree(ISzAllocPtr, void* address) { SetupAllocator.Free(&SetupAllocator, address); }
const ISzAlloc Counted = {CountedAlloc, CountedFree};

// Owns the archive's bytes, its database and the cache for one test. The stream reads from bytes_,
// so the three live and die together. The constructor does not report a failed opening, so a test
// has to check opened() before it uses the database.
class OpenArchive {
 public:
  explicit OpenArchive(const std::wstring& fixture) : bytes_(FixtureBytes(fixture)) {
    // The CRC table has to be filled before SzArEx_Open, which checks the headers' CRCs.
    CrcGenerateTable();
    InitMemoryLookStream(stream_, bytes_.data(), bytes_.size());
    // Comes before the opening so that the destructor can free the database even when the opening
    // failed.
    SzArEx_Init(&db_);
    opened_ = SzArEx_Open(&db_, &stream_.vt, &SetupAllocator, &SetupAllocator) == SZ_OK;
  }
  ~OpenArchive() {
    // The cache goes back through the allocator that Extract gave it.
    ReleaseFolderCache(cache, &Counted);
    SzArEx_Free(&db_, &SetupAllocator);
  }
  bool opened() const { return opened_; }
  CSzArEx& db() { return db_; }

  // Copies the bytes at once, so they outlast a later call that releases or replaces the cache's
  // buffer. If the call sets neither output, null and 0 give an empty string.
  SRes Extract(UInt32 index, std::string* bytes = nullptr) {
    const Byte* data = nullptr;
    size_t length = 0;
    SRes result = ExtractCachedFile(db_, &stream_.vt, index, cache, &Counted, &data, &length);
    if (bytes) bytes->assign(reinterpret_cast<const char*>(data), length);
    return result;
  }

  // The index of the entry named `name` (as stored, with "/").
  UInt32 Index(const std::wstring& name) const {
    for (UInt32 i = 0; i < db_.NumFiles; ++i) {
      // With a null destination the call returns the length including the closing zero. For
      // "readme.txt" that is 11, and pop_back below brings the string to the 10 characters that
      // are compared.
      std::wstring stored(SzArEx_GetFileNameUtf16(&db_, i, nullptr), L'\0');
      SzArEx_GetFileNameUtf16(&db_, i, reinterpret_cast<UInt16*>(stored.data()));
      stored.pop_back();
      if (stored == name) return i;
    }
    ADD_FAILURE() << "no entry " << testing::PrintToString(name);
    return 0;
  }

  FolderCache cache;

 private:
  std::string bytes_;
  MemoryLookStream stream_;
  CSzArEx db_;
  bool opened_ = false;
};

TEST(ExtractCachedFile, FailedDecodingKeepsTheFolderAndItsOtherFilesAreCheckedAlone) {
  // All three files decode correctly, but the stream's end is damaged, so the decoding fails.
  OpenArchive archive(L"corrupt_folder.7z");
  ASSERT_TRUE(archive.opened());
  ASSERT_EQ(archive.db().NumFiles, 3u);

  const UInt32 first = archive.Index(L"first.txt");
  const UInt32 second = archive.Index(L"second.txt");
  const UInt32 third = archive.Index(L"third.txt");
  ASSERT_TRUE(first < second && second < third);

  Allocations = 0;
  // The first request decodes the folder and reports the damage, yet the buffer with what was
  // decoded stays in the cache.
  EXPECT_NE(archive.Extract(first), SZ_OK);
  EXPECT_GT(Allocations, 0);
  EXPECT_EQ(archive.cache.folder, 0u);
  ASSERT_NE(archive.cache.buffer, nullptr);

  Allocations = 0;
  std::string secondBytes, thirdBytes;
  EXPECT_EQ(archive.Extract(second, &secondBytes), SZ_OK);
  EXPECT_EQ(archive.Extract(third, &thirdBytes), SZ_OK);
  EXPECT_EQ(Allocations, 0) << "the folder must not be decoded again";
  EXPECT_EQ(secondBytes, FixtureBytes(L"corrupt_folder\\second.txt"));
  EXPECT_EQ(thirdBytes, FixtureBytes(L"corrupt_folder\\third.txt"));
}

TEST(ExtractCachedFile, SolidFolderIsDecodedOnceAndAnEmptyFileReleasesIt) {
  OpenArchive archive(L"lzma2.7z");
  ASSERT_TRUE(archive.opened());
  const UInt32 inFolder[] = {archive.Index(L"a/b/c.txt"), archive.Index(L"bin/data.bin"),
                             archive.Index(L"prog.exe"), archive.Index(L"readme.txt")};
  Allocations = 0;
  EXPECT_EQ(archive.Extract(inFolder[0]), SZ_OK);
  // Measured and not written as a number, because how many allocations one decoding takes is the
  // decoder's affair.
  int decodeAllocations = Allocations;
  EXPECT_GT(decodeAllocations, 0);
  // Asks for the first file again too; each request must be served from the buffer that is already
  // there.
  for (UInt32 i : inFolder) EXPECT_EQ(archive.Extract(i), SZ_OK) << i;
  EXPECT_EQ(Allocations, decodeAllocations);

  // Starts non-empty, so the comparison below proves that the extraction set it to nothing.
  std::string empty = "x";
  EXPECT_EQ(archive.Extract(archive.Index(L"empty.dat"), &empty), SZ_OK);
  EXPECT_EQ(empty, "");
  EXPECT_EQ(archive.cache.buffer, nullptr);

  std::string readme;
  EXPECT_EQ(archive.Extract(inFolder[3], &readme), SZ_OK);
  // The counter was not reset since the first decoding, so a second one brings it to exactly twice
  // the measured number.
  EXPECT_EQ(Allocations, 2 * decodeAllocations) << "decoded again after the release";
  EXPECT_EQ(readme, FixtureBytes(L"basic\\readme.txt"));
}

TEST(ExtractCachedFile, RangePastTheDecodedFolderIsRefused) {
  // copy.7z stores one file per folder; claim one byte more for the last file than its folder holds.
  OpenArchive archive(L"copy.7z");
  ASSERT_TRUE(archive.opened());
  const UInt32 last = archive.db().NumFiles - 1;
  // UnpackPositions[i + 1] is the end of file i, so this lengthens the last file only. If its
  // folder decodes to 100 bytes, the file now claims 101.
  archive.db().UnpackPositions[last + 1] += 1;
  EXPECT_EQ(archive.Extract(last), SZ_ERROR_FAIL);
}

TEST(ExtractCachedFile, FolderNumberPastTheFolderTablesIsRefused) {
  OpenArchive archive(L"lzma2_nonsolid.7z");
  ASSERT_TRUE(archive.opened());
  const UInt32 file = archive.Index(L"readme.txt");
  // Valid numbers end at NumFolders - 1; tried are the first one past them and one far beyond.
  for (UInt32 folder : {archive.db().db.NumFolders, 0x7FFFFFFFu}) {
    archive.db().FileToFolder[file] = folder;
    EXPECT_EQ(archive.Extract(file), SZ_ERROR_ARCHIVE) << folder;
  }
}

TEST(ArchiveTablesPresent, EveryTableTheAccessorsReadMustBeThere) {
  OpenArchive nameless(L"nameless.7z");
  ASSERT_TRUE(nameless.opened()) << "the decoder opens an archive without names";
  ASSERT_GT(nameless.db().NumFiles, 0u);
  EXPECT_EQ(nameless.db().FileNameOffsets, nullptr);
  EXPECT_FALSE(ArchiveTablesPresent(nameless.db()));

  OpenArchive archive(L"lzma2.7z");
  ASSERT_TRUE(archive.opened());
  CSzArEx& db = archive.db();
  EXPECT_TRUE(ArchiveTablesPresent(db));
  // Each table missing in turn; the pointer is put back before the database is freed.
  auto expectNeeded = [&](auto& table, const char* what) {
    auto kept = table;
    table = nullptr;
    EXPECT_FALSE(ArchiveTablesPresent(db)) << what;
    table = kept;
  };
  expectNeeded(db.FileNameOffsets, "names offsets");
  expectNeeded(db.FileNames, "names");
  expectNeeded(db.UnpackPositions, "unpack positions");
  expectNeeded(db.IsDirs, "folder flags");
  expectNeeded(db.FileToFolder, "file-to-folder map");
  expectNeeded(db.FolderToFile, "folder-to-file map");
  EXPECT_TRUE(ArchiveTablesPresent(db));

  // Holds null tables after SzArEx_Init, as a database without files may. Nothing was allocated,
  // so it needs no freeing.
  CSzArEx empty;
  SzArEx_Init(&empty);
  EXPECT_TRUE(ArchiveTablesPresent(empty)) << "no files, nothing is looked up";
}

TEST(ExtractCachedFile, WrongCrcIsRefused) {
  OpenArchive archive(L"badcrc.7z");
  ASSERT_TRUE(archive.opened());
  EXPECT_EQ(archive.Extract(archive.Index(L"bad.txt")), SZ_ERROR_CRC);
  // One file's wrong CRC must not spoil the others in the archive.
  EXPECT_EQ(archive.Extract(archive.Index(L"good1.txt")), SZ_OK);
}

}  // namespace
