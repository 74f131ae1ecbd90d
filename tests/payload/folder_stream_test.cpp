/*
 * Holds the piecewise decoding of archive folders against the decoder's own decoding of the whole
 * folder. FindStreamedFolder either fills a plan for a folder or returns false, and StreamFolder
 * follows that plan, handing each piece to a callback. Archive supplies the opened fixture, the
 * expected bytes and the ends of the files; Collect gathers what arrives. A plan has to be found
 * for the same folder before Stream is called with it.
 */
#include "payload/folder_stream.h"

#include <gtest/gtest.h>

#include <7zCrc.h>

#include <string>
#include <vector>

#include "payload/archive_tables.h"
#include "payload/memory_look_stream.h"
#include "payload/setup_allocator.h"
#include "tests/payload/unpack_fixtures.h"
#include "tests/support/test_paths.h"

namespace {

// Must stay where it was built: looks_ holds the addresses of the readers_ inside the object, and
// the destructor frees the tables of db_. All five streams read the same bytes_ but keep separate
// positions.
class Archive {
 public:
  explicit Archive(const std::wstring& fixture) : bytes_(FixtureBytes(fixture)) {
    CrcGenerateTable();
    InitMemoryLookStream(stream_, bytes_.data(), bytes_.size());
    SzArEx_Init(&db_);
    // The tables are looked at only after a successful opening. Cuts indexes them without checks
    // of its own, so tests go on only when opened() is true.
    opened_ = SzArEx_Open(&db_, &stream_.vt, &SetupAllocator, &SetupAllocator) == SZ_OK &&
              ArchiveTablesPresent(db_);
    for (int k = 0; k < 4; ++k) {
      InitMemoryLookStream(readers_[k], bytes_.data(), bytes_.size());
      looks_[k] = &readers_[k].vt;
    }
  }
  ~Archive() { SzArEx_Free(&db_, &SetupAllocator); }
  bool opened() const { return opened_; }
  const CSzArEx& db() const { return db_; }
  // Four readers with positions of their own, as a worker has.
  const ILookInStreamPtr* streams() const { return looks_; }

  // The folder decoded whole by the decoder itself, and its result.
  SRes Whole(UInt32 folder, std::string* out) {
    // The output is sized first because the decoder fills a buffer of exactly the folder's
    // unpacked size.
    out->assign(static_cast<size_t>(SzAr_GetFolderUnpackSize(&db_.db, folder)), '\0');
    return SzAr_DecodeFolder(&db_.db, folder, &stream_.vt, db_.dataPos,
                             reinterpret_cast<Byte*>(out->data()), out->size(), &SetupAllocator);
  }

  // The ends of the folder's files within it.
  std::vector<UInt64> Cuts(UInt32 folder) const {
    std::vector<UInt64> cuts;
    // Positions count through the whole archive, so the start of the folder's first file is taken
    // off. With files of 10 and 20 bytes starting at 100, the positions 100, 110 and 130 give the
    // cuts 10 and 30.
    const UInt64 start = db_.UnpackPositions[db_.FolderToFile[folder]];
    for (UInt32 i = 0; i < db_.NumFiles; ++i)
      if (db_.FileToFolder[i] == folder) cuts.push_back(db_.UnpackPositions[i + 1] - start);
    return cuts;
  }

 private:
  std::string bytes_;
  MemoryLookStream stream_;
  MemoryLookStream readers_[4];
  ILookInStreamPtr looks_[4];
  CSzArEx db_;
  bool opened_ = false;
};

struct Collected {
  std::string bytes;
  std::vector<std::pair<UInt64, size_t>> pieces;  // start, length
};

// The piece is noted before its bytes are appended, since its start is the number of bytes
// collected so far.
void Collect(void* context, const Byte* data, size_t size) {
  Collected& c = *static_cast<Collected*>(context);
  c.pieces.push_back({c.bytes.size(), size});
  c.bytes.append(reinterpret_cast<const char*>(data), size);
}

// Passes the file ends along as the cuts at which pieces must stop, and Collect with `out` as the
// receiver.
SRes Stream(Archive& archive, UInt32 folder, const StreamedFolder& plan, Collected* out) {
  FolderPieces pieces;
  pieces.cuts = archive.Cuts(folder);
  pieces.context = out;
  pieces.take = Collect;
  return StreamFolder(archive.db(), folder, plan, archive.streams(), &SetupAllocator, pieces);
}

TEST(StreamFolder, MakesTheWholeFoldersBytesInPiecesThatNeverCrossAFilesEnd) {
  for (const wchar_t* fixture : {L"copy.7z", L"lzma.7z", L"lzma2.7z", L"lzma_ring.7z",
                                 L"lzma2_ring.7z", L"lzma2_nonsolid.7z", L"many_folders.7z",
                                 L"old_layout.7z", L"bcj2_lzma2.7z", L"bcj2_lzma.7z",
                                 L"bcj2_ring.7z"}) {
    Archive archive(fixture);
    ASSERT_TRUE(archive.opened()) << Narrow(fixture);
    int streamed = 0;
    for (UInt32 folder = 0; folder < archive.db().db.NumFolders; ++folder) {
      StreamedFolder plan;
      // A folder without a plan is skipped here; the count below makes sure that a fixture cannot
      // pass with nothing compared.
      if (!FindStreamedFolder(archive.db(), folder, &plan)) continue;
      ++streamed;
      std::string whole;
      ASSERT_EQ(archive.Whole(folder, &whole), SZ_OK) << Narrow(fixture);
      Collected got;
      EXPECT_EQ(Stream(archive, folder, plan, &got), SZ_OK) << Narrow(fixture) << " " << folder;
      // Compared outside EXPECT_EQ so that a mismatch does not print both folders' bytes.
      EXPECT_TRUE(got.bytes == whole) << Narrow(fixture) << " " << folder;
      const std::vector<UInt64> cuts = archive.Cuts(folder);
      // A cut may touch a piece but not lie inside it. With a cut at 100, a piece 90+20 fails
      // because 90 < 100 < 110, while 90+10 and 100+20 pass.
      for (const auto& [start, length] : got.pieces)
        for (UInt64 cut : cuts)
          EXPECT_FALSE(start < cut && cut < start + length)
              << Narrow(fixture) << ": piece " << start << "+" << length << " crosses " << cut;
    }
    EXPECT_GT(streamed, 0) << Narrow(fixture);
  }
}

TEST(FindStreamedFolder, WindowIsTheDictionaryOrTheFolderWhicheverIsSmaller) {
  struct Case {
    const wchar_t* fixture;
    bool dictionaryBound;  // the folder is larger than its dictionary
  };
  for (const Case& c : {Case{L"lzma2_ring.7z", true}, Case{L"lzma_ring.7z", true},
                        Case{L"lzma2.7z", false}, Case{L"old_layout.7z", false}}) {
    Archive archive(c.fixture);
    ASSERT_TRUE(archive.opened());
    StreamedFolder plan;
    ASSERT_TRUE(FindStreamedFolder(archive.db(), 0, &plan)) << Narrow(c.fixture);
    if (c.dictionaryBound) {
      // These fixtures have a 64 KiB dictionary. A folder of more than 128 KiB fills such a window
      // over twice, so bytes must be handed on before they are overwritten.
      EXPECT_EQ(plan.window, 64u * 1024) << Narrow(c.fixture);
      EXPECT_GT(plan.unpackSize, 2 * plan.window) << "the window turns over";
    } else {
      // A folder no larger than its dictionary never needs more window than its own size.
      EXPECT_EQ(plan.window, plan.unpackSize) << Narrow(c.fixture);
    }
  }
}

TEST(FindStreamedFolder, LeavesFiltersToTheWholeDecoding) {
  Archive archive(L"bcj_x86.7z");
  ASSERT_TRUE(archive.opened());
  int whole = 0;
  for (UInt32 folder = 0; folder < archive.db().db.NumFolders; ++folder) {
    StreamedFolder plan;
    // Adds 1 for each folder that gets no plan; the other folders of the archive must still be
    // streamed.
    whole += !FindStreamedFolder(archive.db(), folder, &plan);
  }
  EXPECT_EQ(whole, 1) << "the BCJ-filtered folder";
}

TEST(FindStreamedFolder, BranchConverterFolderHoldsItsRingsAndOneBuffer) {
  Archive archive(L"bcj2_ring.7z");
  ASSERT_TRUE(archive.opened());
  StreamedFolder plan;
  ASSERT_TRUE(FindStreamedFolder(archive.db(), 0, &plan));
  EXPECT_TRUE(plan.bcj2);
  EXPECT_EQ(plan.coders[2].ring, 64u * 1024) << "the main stream's dictionary";
  // More than 192 KiB pass through the 64 KiB ring, so it is reused several times.
  EXPECT_GT(plan.coders[2].unpackSize, 3 * plan.coders[2].ring);
  // The three rings together stay below the folder's size, which is what streaming saves over
  // decoding it whole.
  EXPECT_LT(plan.coders[0].ring + plan.coders[1].ring + plan.coders[2].ring, plan.unpackSize);
}

TEST(StreamFolder, FailsWhereTheWholeDecodingFails) {
  for (const wchar_t* fixture : {L"corrupt_folder.7z", L"damaged_folder.7z"}) {
    Archive archive(fixture);
    ASSERT_TRUE(archive.opened());
    int failed = 0;
    for (UInt32 folder = 0; folder < archive.db().db.NumFolders; ++folder) {
      StreamedFolder plan;
      // A damaged folder still gets its plan; the damage shows only once the data is decoded.
      ASSERT_TRUE(FindStreamedFolder(archive.db(), folder, &plan));
      std::string whole;
      const SRes expected = archive.Whole(folder, &whole);
      Collected got;
      // Asks for the same result code, so the intact folders have to succeed and the damaged one
      // has to fail in the same way.
      EXPECT_EQ(Stream(archive, folder, plan, &got), expected) << Narrow(fixture) << " " << folder;
      failed += expected != SZ_OK;
    }
    // Exactly one folder in each fixture fails. Without this count, a fixture that had lost its
    // damage would compare successes only.
    EXPECT_EQ(failed, 1) << Narrow(fixture);
  }
}

TEST(StreamFolder, BranchConverterFolderFailsWhenTheWholeDecodingFails) {
  Archive archive(L"bcj2_damaged.7z");
  ASSERT_TRUE(archive.opened());
  StreamedFolder plan;
  ASSERT_TRUE(FindStreamedFolder(archive.db(), 0, &plan));
  std::string whole;
  ASSERT_NE(archive.Whole(0, &whole), SZ_OK) << "the damage must show";
  Collected got;
  // Asks only for a failure here, not for the code that the whole decoding returned.
  EXPECT_NE(Stream(archive, 0, plan, &got), SZ_OK);
}

}  // namespace
