// One large file whose LZMA2 stream resets its dictionary every 256 KiB, decoded in ranges on
// several workers at once.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>

#include "app/install_state.h"
#include "app/stop_request.h"
#include "payload/archive_source.h"
#include "payload/file_write.h"
#include "payload/folder_plan.h"
#include "payload/install_journal.h"
#include "payload/journal_undo.h"
#include "payload/payload_cipher.h"
#include "payload/unpack_archive.h"
#include "tests/payload/unpack_fixtures.h"
#include "tests/support/test_paths.h"

namespace {

bool Unpack(const std::string& archive, const std::wstring& target) {
  return UnpackArchive(reinterpret_cast<const BYTE*>(archive.data()), archive.size(), target);
}

// Skipped on machines with one or two usable processors, where the count could not pass two even
// if the ranges were shared out.
void ExpectSeveralWorkers() {
  // Two folders only: more workers than two can only come from the ranges of the large file.
  if (UsableProcessors() > 2) {
    EXPECT_GT(LastUnpackWorkers(), 2u);
  }
}

TEST(SplitFile, LargeFileDecodedInRangesIsByteIdentical) {
  const std::wstring target = ScratchDir();
  // Progress is shared by the whole process; -1 keeps a 100 left by an earlier test from
  // satisfying the check below.
  PayloadProgress.exchange(-1);
  ASSERT_TRUE(Unpack(FixtureBytes(L"split.7z"), target));
  EXPECT_EQ(ListTree(target), (std::set<std::wstring>{L"large.txt", L"small.txt"}));
  // EXPECT_TRUE over == instead of EXPECT_EQ, which would print both copies of the large file on a
  // mismatch.
  EXPECT_TRUE(ReadBytes(target + L"\\large.txt") == FixtureBytes(L"split\\large.txt"));
  EXPECT_EQ(ReadBytes(target + L"\\small.txt"), FixtureBytes(L"split\\small.txt"));
  EXPECT_EQ(PayloadProgress.load(), 100);
  ExpectSeveralWorkers();
}

TEST(SplitFile, EncryptedPayloadReadFromTheFileGivesTheSameFile) {
  const std::string resource = FixtureBytes(L"payload_split.bin");
  const std::wstring scratch = ScratchDir();
  // The filler puts the payload at offset 1000 of the file, so a reader that ignored fileOffset
  // would decrypt 0x33 bytes and fail.
  const std::string before(1000, '\x33');
  const std::wstring file = scratch + L"\\setup.exe";
  ASSERT_TRUE(WriteBytes(file, before + resource));
  PayloadCipher cipher;
  ASSERT_TRUE(OpenPayloadCipher(cipher));
  ArchiveSource source;
  source.bytes = reinterpret_cast<const BYTE*>(resource.data());
  source.encrypted = true;
  // The size of the source is that of the decrypted archive, not the length of the resource.
  EXPECT_TRUE(PayloadPlainSize(cipher, source.bytes, static_cast<DWORD>(resource.size()), &source.size));
  ClosePayloadCipher(cipher);
  // The source keeps a bare pointer into `file`, so that string must stay alive and unchanged
  // until the unpacking returns.
  source.file = file.c_str();
  source.fileOffset = before.size();
  const std::wstring target = scratch + L"\\target";
  ASSERT_TRUE(UnpackArchiveSource(source, target));
  EXPECT_TRUE(ReadBytes(target + L"\\large.txt") == FixtureBytes(L"split\\large.txt"));
  EXPECT_EQ(ReadBytes(target + L"\\small.txt"), FixtureBytes(L"split\\small.txt"));
  ExpectSeveralWorkers();
}

TEST(SplitFile, DamagedRangeFailsTheFile) {
  const std::wstring target = ScratchDir();
  PayloadProgress.exchange(-1);
  // Losing the file is no failure of the archive: the call still returns true, and only the tree
  // and the progress show the loss.
  ASSERT_TRUE(Unpack(FixtureBytes(L"split_damaged.7z"), target));
  EXPECT_TRUE(ListTree(target).empty()) << "nothing of the damaged file stays";
  EXPECT_NE(PayloadProgress.load(), 100);
}

std::atomic<int> Writes{0};

BOOL WINAPI StoppingWrite(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED o) {
  // Each caller gets its own number from the atomic increment, so exactly one write sees 3 and
  // asks for the stop. That write itself still goes through.
  if (++Writes == 3) RequestStop();
  return WriteFile(file, data, size, written, o);
}

TEST(SplitFile, StopInTheMiddleLeavesNoPartOfTheFileAndTheUndoRestoresTheTarget) {
  const std::wstring scratch = ScratchDir();
  const std::wstring dir = scratch + L"\\target";
  ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr));
  // An earlier large.txt gives the undo something to bring back, beyond removing what was added.
  ASSERT_TRUE(WriteBytes(dir + L"\\large.txt", "the earlier release's"));
  ClearStopRequest();
  // The journal has to be open before the first file is touched, and it lies beside the target so
  // that it is no part of the tree being restored.
  BeginJournal(dir, scratch + L"\\attempt.journal");
  SetWriteFileHookForTesting(StoppingWrite);
  EXPECT_TRUE(Unpack(FixtureBytes(L"split.7z"), dir));
  SetWriteFileHookForTesting(nullptr);
  EXPECT_FALSE(FileExists(dir + L"\\large.txt")) << "a file stopped halfway stays on disk";
  EXPECT_TRUE(UndoCurrentAttempt().Restored());
  EXPECT_EQ(ReadBytes(dir + L"\\large.txt"), "the earlier release's");
  // The request outlives the test; left set, it would stop the next unpacking in this process.
  ClearStopRequest();
}

}  // namespace
