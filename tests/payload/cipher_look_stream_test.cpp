#include "payload/cipher_look_stream.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/payload/unpack_fixtures.h"

namespace {

// The encrypted old_layout.7z spans more than one decryption window.
class CipherStream : public testing::Test {
 protected:
  void SetUp() override {
    resource_ = FixtureBytes(L"payload_old_layout.bin");
    plain_ = FixtureBytes(L"old_layout.7z");
    ASSERT_GT(plain_.size(), 600000u);
    PayloadCipher cipher;
    ASSERT_TRUE(OpenPayloadCipher(cipher));
    uint64_t size = 0;
    EXPECT_TRUE(PayloadPlainSize(cipher, Resource(), static_cast<DWORD>(resource_.size()), &size));
    ClosePayloadCipher(cipher);
    ASSERT_EQ(size, plain_.size());
    ASSERT_TRUE(OpenCipherLookStream(stream_, Resource(), size));
  }
  void TearDown() override { CloseCipherLookStream(stream_); }
  const BYTE* Resource() const { return reinterpret_cast<const BYTE*>(resource_.data()); }

  std::string resource_, plain_;
  CipherLookStream stream_;
};

TEST_F(CipherStream, LooksAnywhereGiveThePlaintextAlsoWhenTheSameBlocksComeAgain) {
  struct Case {
    uint64_t position;
    size_t asked;
  };
  // Forward, backward, across the window's end, at the archive's end, and the same range twice
  // in a row (a key that kept chaining state from the last call would get it wrong).
  const Case cases[] = {{0, 32},          {0, 32},          {5, 1000},        {262100, 200},
                        {262100, 200},    {1, 1 << 18},     {262144, 1 << 18}, {400000, 3},
                        {16, 16},         {0, 1 << 18},     {0, 1 << 18}};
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
  for (uint64_t position : {end - 1, end, end + 10}) {
    stream_.position = position;
    const void* buf = nullptr;
    size_t size = 100;
    ASSERT_EQ(stream_.vt.Look(&stream_.vt, &buf, &size), SZ_OK);
    EXPECT_EQ(size, position < end ? 1u : 0u) << "the padding is never offered";
  }
}

TEST_F(CipherStream, ReadAndSeekWalkTheWholeArchive) {
  Int64 to = -100;
  ASSERT_EQ(stream_.vt.Seek(&stream_.vt, &to, SZ_SEEK_END), SZ_OK);
  EXPECT_EQ(static_cast<uint64_t>(to), plain_.size() - 100);
  to = 0;
  ASSERT_EQ(stream_.vt.Seek(&stream_.vt, &to, SZ_SEEK_SET), SZ_OK);
  std::string all(plain_.size() + 50, '\0');
  size_t size = all.size();
  ASSERT_EQ(stream_.vt.Read(&stream_.vt, all.data(), &size), SZ_OK);
  EXPECT_EQ(size, plain_.size());
  all.resize(size);
  EXPECT_TRUE(all == plain_);
  EXPECT_EQ(stream_.position, plain_.size());
}

}  // namespace
