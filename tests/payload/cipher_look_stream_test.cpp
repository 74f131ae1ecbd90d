/*
 * Checks that a look stream over an encrypted payload behaves like a stream over its plaintext,
 * and that addresses in a loaded image map to the right file offsets. The CipherStream fixture
 * loads a ciphertext with its known plaintext, asks PayloadPlainSize for the length and opens the
 * stream with it. The tests then drive the stream through its vt function table or PeekCipherBytes
 * and compare what comes back with the same range of plain_. They run once per Source and expect
 * identical bytes. The two tests at the end need no stream and cover FileOffsetOfRva and
 * OwnFileOffset.
 */
#include "payload/cipher_look_stream.h"

#include <gtest/gtest.h>

#include <string>

#include "payload/own_file.h"
#include "tests/payload/unpack_fixtures.h"
#include "tests/support/test_paths.h"

namespace {

// Where the stream reads the ciphertext: the resource in memory, the same bytes inside a file,
// or a file that cannot be opened (the stream then keeps to memory).
enum class Source { kMemory, kFile, kMissingFile };

// The encrypted old_layout.7z spans more than one decryption window.
class CipherStream : public testing::TestWithParam<Source> {
 protected:
  void SetUp() override {
    resource_ = FixtureBytes(L"payload_old_layout.bin");
    plain_ = FixtureBytes(L"old_layout.7z");
    // The fixed offsets used below reach as far as 262144 + 262144 = 524288, so the archive must
    // be longer than that.
    ASSERT_GT(plain_.size(), 600000u);
    PayloadCipher cipher;
    ASSERT_TRUE(OpenPayloadCipher(cipher));
    uint64_t size = 0;
    // Not a fatal check, so the cipher is closed even when the size query fails.
    EXPECT_TRUE(PayloadPlainSize(cipher, Resource(), static_cast<DWORD>(resource_.size()), &size));
    ClosePayloadCipher(cipher);
    ASSERT_EQ(size, plain_.size());
    // In the file the resource sits behind bytes that are no block apart from it.
    const std::string before(777, '\x5a');
    // 777 is 48 blocks and 9 bytes, so an offset that was ignored or rounded to a block would
    // decrypt shifted ciphertext.
    const std::wstring file = ScratchDir() + L"\\setup.exe";
    ASSERT_TRUE(WriteBytes(file, before + resource_));
    const std::wstring path = GetParam() == Source::kMissingFile ? file + L".gone" : file;
    ASSERT_TRUE(OpenCipherLookStream(stream_, Resource(), size,
                                     GetParam() == Source::kMemory ? nullptr : path.c_str(), before.size()));
    // Opening succeeds for all three sources; only the handle tells whether the file is in use.
    EXPECT_EQ(stream_.file != INVALID_HANDLE_VALUE, GetParam() == Source::kFile);
  }
  // Runs also when SetUp stopped at an assertion, so the close has to accept a stream that was
  // never opened.
  void TearDown() override { CloseCipherLookStream(stream_); }
  const BYTE* Resource() const { return reinterpret_cast<const BYTE*>(resource_.data()); }

  // The stream is given a raw pointer into resource_, so this string must stay unchanged until
  // TearDown.
  std::string resource_, plain_;
  CipherLookStream stream_;
};

TEST_P(CipherStream, LooksAnywhereGiveThePlaintextAlsoWhenTheSameBlocksComeAgain) {
  struct Case {
    uint64_t position;
    size_t asked;
  };
  // Forward, backward, across the window's end, at the archive's end, and the same range twice
  // in a row (a key that kept chaining state from the last call would get it wrong).
  const Case cases[] = {{0, 32},          {0, 32},          {5, 1000},        {262100, 200},
                        {262100, 200},    {1, 1 << 18},     {262144, 1 << 18}, {400000, 3},
                        {16, 16},         {0, 1 << 18},     {0, 1 << 18}};
  // Look may give fewer bytes than asked, so only the returned part is compared, but it must give
  // at least one. The range from 262100 to 262300 crosses 1 << 18 = 262144.
  for (const Case& c : cases) {
    stream_.position = c.position;
    const void* buf = nullptr;
    size_t size = c.asked;
    ASSERT_EQ(stream_.vt.Look(&stream_.vt, &buf, &size), SZ_OK);
    ASSERT_GT(size, 0u) << c.position;
    EXPECT_LE(size, c.asked);
    EXPECT_EQ(std::string(static_cast<const char*>(buf), size), plain_.substr(c.position, size))
        << c.position << " " << c.asked;
  }
  const uint64_t end = plain_.size();
  // One byte before the end, 1 of the 100 bytes is given; at or past the end the call still
  // succeeds, with size 0.
  for (uint64_t position : {end - 1, end, end + 10}) {
    stream_.position = position;
    const void* buf = nullptr;
    size_t size = 100;
    ASSERT_EQ(stream_.vt.Look(&stream_.vt, &buf, &size), SZ_OK);
    EXPECT_EQ(size, position < end ? 1u : 0u) << "the padding is never offered";
  }
}

TEST_P(CipherStream, ReadAndSeekWalkTheWholeArchive) {
  // Seek takes the offset in this variable and returns the absolute position in it.
  Int64 to = -100;
  ASSERT_EQ(stream_.vt.Seek(&stream_.vt, &to, SZ_SEEK_END), SZ_OK);
  EXPECT_EQ(static_cast<uint64_t>(to), plain_.size() - 100);
  to = 0;
  ASSERT_EQ(stream_.vt.Seek(&stream_.vt, &to, SZ_SEEK_SET), SZ_OK);
  // Asks for 50 bytes too many: a single Read must deliver the whole archive and cut size down to
  // what exists.
  std::string all(plain_.size() + 50, '\0');
  size_t size = all.size();
  ASSERT_EQ(stream_.vt.Read(&stream_.vt, all.data(), &size), SZ_OK);
  EXPECT_EQ(size, plain_.size());
  all.resize(size);
  // Compared as a bool so that a mismatch does not print both archives.
  EXPECT_TRUE(all == plain_);
  EXPECT_EQ(stream_.position, plain_.size());
}

TEST_P(CipherStream, PeeksGiveAFewBytesAnywhereAndLeaveTheWindowAlone) {
  const void* buf = nullptr;
  size_t size = 100;
  stream_.position = 1000;
  ASSERT_EQ(stream_.vt.Look(&stream_.vt, &buf, &size), SZ_OK);
  const uint64_t end = plain_.size();
  struct Case {
    uint64_t offset;
    size_t size;
    bool ok;
  };
  // Inside one block, across one and two block edges, the same bytes twice, the archive's end.
  const Case cases[] = {{0, 6, true},        {13, 6, true},       {13, 6, true},      {300001, 32, true},
                        {end - 6, 6, true},  {end - 5, 6, false}, {end, 1, false},    {0, 33, false}};
  // Offset 13 with 6 bytes crosses the edge at 16. 300001 lies one byte into a block, so 32 bytes
  // from there touch three blocks. 33 bytes are refused even at offset 0.
  for (const Case& c : cases) {
    Byte out[40] = {};
    ASSERT_EQ(PeekCipherBytes(stream_, c.offset, out, c.size), c.ok) << c.offset;
    if (c.ok) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(out), c.size), plain_.substr(c.offset, c.size)) << c.offset;
    }
  }
  EXPECT_EQ(stream_.position, 1000u);
  // The first Look overwrote size with what it gave, so it is set again.
  size = 100;
  ASSERT_EQ(stream_.vt.Look(&stream_.vt, &buf, &size), SZ_OK);
  EXPECT_EQ(std::string(static_cast<const char*>(buf), size), plain_.substr(1000, size));
}

std::string SourceName(const testing::TestParamInfo<Source>& info) {
  // Indexed by the enum value, so the order must follow Source.
  static const char* const names[] = {"Memory", "File", "MissingFile"};
  return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Sources, CipherStream,
                         testing::Values(Source::kMemory, Source::kFile, Source::kMissingFile), SourceName);

TEST(FileOffsetOfRva, OnlyBytesTheFileHolds) {
  IMAGE_SECTION_HEADER sections[3] = {};
  sections[0].VirtualAddress = 0x1000;  // raw 0x400..0x800, loaded 0x1000..0x1400 of 0x2000
  sections[0].SizeOfRawData = 0x400;
  sections[0].PointerToRawData = 0x400;
  sections[0].Misc.VirtualSize = 0x2000;
  sections[1].VirtualAddress = 0x3000;  // zero fill only
  sections[1].Misc.VirtualSize = 0x1000;
  // VirtualSize stays 0 here, so the raw size alone bounds the section: 0x14FFF maps to 0xFFFF +
  // 0x1000 = 0x10FFF, and 0x15000 is outside.
  sections[2].VirtualAddress = 0x5000;
  sections[2].SizeOfRawData = 0x10000;
  sections[2].PointerToRawData = 0x1000;
  struct Case {
    uint64_t rva, length;
    bool found;
    uint64_t offset;
  };
  const Case cases[] = {
      {0x1000, 0x400, true, 0x400},  {0x1100, 0x10, true, 0x500},
      {0x13F0, 0x10, true, 0x7F0},   {0x13F0, 0x11, false, 0},     // runs into the zero fill
      {0x1400, 1, false, 0},         {0x3000, 1, false, 0},        // zero fill, no raw data
      {0x0800, 1, false, 0},         {0x5000, 0x10000, true, 0x1000},
      {0x14FFF, 1, true, 0x10FFF},   {0x15000, 1, false, 0},
  };
  // A found offset is rva - VirtualAddress + PointerToRawData: 0x1100 gives 0x100 + 0x400 = 0x500.
  // The whole length must fit, so 0x10 bytes at 0x13F0 pass and 0x11 do not.
  for (const Case& c : cases) {
    uint64_t offset = 0;
    EXPECT_EQ(FileOffsetOfRva(sections, 3, c.rva, c.length, &offset), c.found) << std::hex << c.rva;
    if (c.found) {
      EXPECT_EQ(offset, c.offset) << std::hex << c.rva;
    }
  }
}

TEST(OwnFileOffset, BytesOfTheImageAreFoundInTheExecutableFile) {
  const BYTE* base = reinterpret_cast<const BYTE*>(GetModuleHandleW(nullptr));
  const std::string file = ReadBytes(RunningExecutablePath());
  ASSERT_GT(file.size(), 4096u);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const IMAGE_SECTION_HEADER* first = IMAGE_FIRST_SECTION(nt);
  // Sections are generally loaded at other distances from the base than they have in the file, so
  // a plain subtraction of base would not do.
  const BYTE* inside = base + first->VirtualAddress + 16;
  uint64_t offset = 0;
  ASSERT_TRUE(OwnFileOffset(inside, 64, &offset));
  EXPECT_EQ(file.substr(offset, 64), std::string(reinterpret_cast<const char*>(inside), 64));
  EXPECT_FALSE(OwnFileOffset(&offset, 8, &offset)) << "a stack address is no file byte";
}

}  // namespace
