// A stop request during an unpacking: the workers end without writing further, and the undo of
// the attempt leaves the target as it was, a file that was there before included.
#include <gtest/gtest.h>

#include <atomic>

#include "app/stop_request.h"
#include "payload/file_write.h"
#include "payload/install_journal.h"
#include "payload/journal_undo.h"
#include "payload/unpack_archive.h"
#include "tests/payload/unpack_fixtures.h"
#include "tests/support/test_paths.h"

namespace {

std::atomic<int> Calls{0}, CallsAfterStop{0};

// Stops the unpacking at its third write, and counts the writes that still come.
BOOL WINAPI StoppingWrite(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED o) {
  if (StopRequested()) ++CallsAfterStop;
  if (++Calls == 3) RequestStop();
  return WriteFile(file, data, size, written, o);
}

TEST(UnpackStop, TheWorkersStopAndTheUndoLeavesTheTargetAsItWas) {
  const std::wstring scratch = ScratchDir();  // each call empties it
  const std::wstring dir = scratch + L"\\target";
  ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr));
  ASSERT_TRUE(WriteBytes(dir + L"\\mine.txt", "the user's own"));
  const std::set<std::wstring> before = ListTree(dir);
  const std::string archive = FixtureBytes(L"many_folders.7z");

  ClearStopRequest();
  BeginJournal(dir, scratch + L"\\attempt.journal");
  SetWriteFileHookForTesting(StoppingWrite);
  EXPECT_TRUE(UnpackArchive(reinterpret_cast<const BYTE*>(archive.data()), archive.size(), dir));
  SetWriteFileHookForTesting(nullptr);
  // Another worker may be between its own look at the request and its write; no more than that.
  EXPECT_LE(CallsAfterStop.load(), static_cast<int>(LastUnpackWorkers()) - 1);
  EXPECT_LT(ListTree(dir).size(), 24u + before.size()) << "the unpacking went on to the end";

  EXPECT_TRUE(UndoCurrentAttempt().Restored());
  EXPECT_EQ(ListTree(dir), before);
  EXPECT_EQ(ReadBytes(dir + L"\\mine.txt"), "the user's own");
  EXPECT_FALSE(FileExists(scratch + L"\\attempt.journal"));
  ClearStopRequest();
}

}  // namespace
