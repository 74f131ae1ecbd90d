/*
 * Checks how WriteWholeFile creates or replaces a file, hands its bytes over in chunks of at most
 * 1 MiB, and deletes a file it could not finish. Where a test needs control over the write itself,
 * SetWriteFileHookForTesting puts one of the functions below in place of WriteFile. RecordWrite
 * fills the global Calls, which SetUp empties, and TearDown removes the hook so that it cannot
 * reach the next test.
 */
#include "payload/file_write.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/test_paths.h"

namespace {

constexpr uint64_t MiB = 1ull << 20, GiB = 1ull << 30;

struct WriteCall {
  const BYTE* data;
  DWORD count;
};
// Global because the hook has the parameters of WriteFile, which leave no room for a context
// pointer.
std::vector<WriteCall> Calls;

// Records the call and claims success without touching the bytes, so the source may be address
// space that was only reserved.
BOOL WINAPI RecordWrite(HANDLE, LPCVOID data, DWORD count, LPDWORD written, LPOVERLAPPED) {
  Calls.push_back({static_cast<const BYTE*>(data), count});
  *written = count;
  return TRUE;
}

BOOL WINAPI FailWrite(HANDLE, LPCVOID, DWORD, LPDWORD written, LPOVERLAPPED) {
  *written = 0;
  SetLastError(ERROR_DISK_FULL);
  return FALSE;
}

// Writes the first half for real and reports it, like a disk that filled up mid-file.
BOOL WINAPI StopShort(HANDLE file, LPCVOID data, DWORD count, LPDWORD written, LPOVERLAPPED) {
  // A request for 10000 bytes puts 5000 on disk and still returns TRUE, so the short count in
  // *written is the only sign that something went wrong.
  return WriteFile(file, data, count / 2, written, nullptr);
}

class WriteWholeFileTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = ScratchDir();
    Calls.clear();
  }
  void TearDown() override { SetWriteFileHookForTesting(nullptr); }
  std::wstring dir_;
};

TEST(NextWriteChunk, OneMebibyteAtMost) {
  // The largest values do not fit a DWORD. The low 32 bits of 1ull << 40 are all zero, so
  // narrowing before taking the minimum would give a chunk of 0 instead of 1 MiB.
  const std::pair<uint64_t, DWORD> cases[] = {
      {0, 0},
      {1, 1},
      {MiB - 1, static_cast<DWORD>(MiB - 1)},
      {MiB, static_cast<DWORD>(MiB)},
      {MiB + 1, static_cast<DWORD>(MiB)},
      {MAXDWORD, static_cast<DWORD>(MiB)},
      {5 * GiB, static_cast<DWORD>(MiB)},
      {1ull << 40, static_cast<DWORD>(MiB)},
  };
  for (const auto& [remaining, chunk] : cases) EXPECT_EQ(NextWriteChunk(remaining), chunk) << remaining;
}

TEST_F(WriteWholeFileTest, WritesTheBytesAndReplacesALongerFile) {
  std::wstring path = dir_ + L"\\file.bin";
  // The old file is the longer one, so a tail of 'o' bytes would remain if it were not truncated.
  ASSERT_TRUE(WriteBytes(path, std::string(5000, 'o')));
  std::string bytes = "new content\r\n\0with a zero";
  ASSERT_TRUE(WriteWholeFile(path, reinterpret_cast<const BYTE*>(bytes.data()), bytes.size()));
  EXPECT_EQ(ReadBytes(path), bytes);
}

TEST_F(WriteWholeFileTest, EmptyFileIsCreatedWithoutAWrite) {
  SetWriteFileHookForTesting(RecordWrite);
  std::wstring path = dir_ + L"\\empty.txt";
  ASSERT_TRUE(WriteBytes(path, "old"));
  // A null pointer is allowed with length 0; the old content must go although no write call is
  // made.
  EXPECT_TRUE(WriteWholeFile(path, nullptr, 0));
  EXPECT_TRUE(FileExists(path));
  EXPECT_EQ(ReadBytes(path), "");
  EXPECT_TRUE(Calls.empty());
}

TEST_F(WriteWholeFileTest, FileThatWasNotCompletelyWrittenIsDeleted) {
  const std::pair<const char*, WriteFileFunction> hooks[] = {{"fails", FailWrite},
                                                             {"stops short", StopShort}};
  std::string bytes(10000, 'x');
  for (const auto& [what, hook] : hooks) {
    SetWriteFileHookForTesting(hook);
    std::wstring path = dir_ + L"\\partial.bin";
    // A file exists beforehand, so the test also shows that neither the older copy nor the partial
    // one is left under that name.
    ASSERT_TRUE(WriteBytes(path, "an older copy"));
    EXPECT_FALSE(WriteWholeFile(path, reinterpret_cast<const BYTE*>(bytes.data()), bytes.size())) << what;
    EXPECT_FALSE(FileExists(path)) << what;
  }
}

TEST_F(WriteWholeFileTest, FileThatCannotBeCreatedIsLeftAlone) {
  std::wstring path = dir_ + L"\\held.txt";
  ASSERT_TRUE(WriteBytes(path, "held"));
  // Share mode 0 refuses every other open while this handle exists, so WriteWholeFile cannot
  // create its file. ReadBytes would be refused as well, which is why the handle is closed before
  // the content is compared.
  HANDLE holder = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  const BYTE byte = 'x';
  EXPECT_FALSE(WriteWholeFile(path, &byte, 1));
  CloseHandle(holder);
  EXPECT_EQ(ReadBytes(path), "held");

  EXPECT_FALSE(WriteWholeFile(dir_ + L"\\missing\\file.txt", &byte, 1));
}

TEST_F(WriteWholeFileTest, FilesOfFourGibibytesOrMoreAreWrittenInPiecesThatFollowEachOther) {
  SetWriteFileHookForTesting(RecordWrite);
  const uint64_t length = 5 * GiB + 12345;
  // Reserved only: the recording hook never reads the bytes.
  BYTE* base = static_cast<BYTE*>(VirtualAlloc(nullptr, length, MEM_RESERVE, PAGE_NOACCESS));
  ASSERT_NE(base, nullptr);
  EXPECT_TRUE(WriteWholeFile(dir_ + L"\\huge.bin", base, length));

  // 5 GiB makes 5120 full pieces of 1 MiB, and the remaining 12345 bytes make one more.
  ASSERT_EQ(Calls.size(), 5 * 1024 + 1u);
  uint64_t offset = 0;
  for (const WriteCall& call : Calls) {
    ASSERT_EQ(call.data, base + offset) << "pieces follow each other";
    offset += call.count;
  }
  EXPECT_EQ(offset, length);
  EXPECT_EQ(Calls.front().count, MiB);
  EXPECT_EQ(Calls.back().count, 12345u);
  VirtualFree(base, 0, MEM_RELEASE);
}

}  // namespace
