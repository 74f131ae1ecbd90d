/*
 * Checks that DecryptPayload gives back exactly what was encrypted and refuses malformed input,
 * and that PaddingLength accepts only well-formed padding. The helpers build payloads with Windows
 * CNG as a 16-byte IV followed by the ciphertext: Encrypt lets CNG add the padding, while
 * EncryptUnpadded leaves the last block to the test, so that wrong padding can be made on purpose.
 * Payloads meant to be accepted are encrypted under PayloadKey, the key from the build settings.
 */
#include "payload/decrypt.h"

#include <bcrypt.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/build_settings.h"
#include "payload/payload_cipher.h"

namespace {

// An AES-256-CBC key of `key`'s 32 bytes; the caller destroys it and closes *algorithm.
BCRYPT_KEY_HANDLE OpenCbcKey(const unsigned char* key, BCRYPT_ALG_HANDLE* algorithm) {
  BCRYPT_KEY_HANDLE handle = nullptr;
  BCryptOpenAlgorithmProvider(algorithm, BCRYPT_AES_ALGORITHM, nullptr, 0);
  // The mode is set before the key is generated, because a key takes over the provider's
  // properties at that moment.
  BCryptSetProperty(*algorithm, BCRYPT_CHAINING_MODE,
                    reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_CBC)),
                    sizeof(BCRYPT_CHAIN_MODE_CBC), 0);
  BCryptGenerateSymmetricKey(*algorithm, &handle, nullptr, 0, const_cast<PUCHAR>(key), 32, 0);
  return handle;
}

// IV + AES-256-CBC/PKCS #7 of `plain` under `key`, the layout the packaging tool writes. The IV
// is fixed: under a random one a damaged or foreign payload would end in valid padding about one
// run in 256, so the refusals below are checked for one known outcome each.
std::vector<BYTE> Encrypt(const std::string& plain, const unsigned char* key) {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_KEY_HANDLE handle = OpenCbcKey(key, &algorithm);
  BYTE iv[16];
  // The cast wraps modulo 256: i = 7 gives 60 + 203 = 263, stored as 7.
  for (int i = 0; i < 16; ++i) iv[i] = static_cast<BYTE>(0x3C + i * 29);
  std::vector<BYTE> out(iv, iv + 16);
  BYTE work[16];
  // BCryptEncrypt overwrites the IV buffer it is given with chaining state, so it works on a copy.
  memcpy(work, iv, 16);
  ULONG size = 0;
  PUCHAR input = reinterpret_cast<PUCHAR>(const_cast<char*>(plain.data()));
  // Without an output buffer the call only reports the padded size: 100 bytes need 112, and 16
  // need 32, since a full block gains a whole block of padding.
  BCryptEncrypt(handle, input, static_cast<ULONG>(plain.size()), nullptr, work, 16, nullptr, 0, &size,
                BCRYPT_BLOCK_PADDING);
  out.resize(16 + size);
  BCryptEncrypt(handle, input, static_cast<ULONG>(plain.size()), nullptr, work, 16, out.data() + 16,
                size, &size, BCRYPT_BLOCK_PADDING);
  // The key goes before the provider it was made from.
  BCryptDestroyKey(handle);
  BCryptCloseAlgorithmProvider(algorithm, 0);
  return out;
}

// IV + AES-256-CBC of `plain` (whole blocks) without any padding added.
std::vector<BYTE> EncryptUnpadded(const std::string& plain) {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_KEY_HANDLE handle = OpenCbcKey(PayloadKey, &algorithm);
  std::vector<BYTE> out(16 + plain.size());
  for (int i = 0; i < 16; ++i) out[i] = static_cast<BYTE>(0x11 * i);
  BYTE work[16];
  memcpy(work, out.data(), 16);
  ULONG size = 0;
  // Without the padding flag CNG takes whole blocks only, and the output is as long as the input.
  BCryptEncrypt(handle, reinterpret_cast<PUCHAR>(const_cast<char*>(plain.data())),
                static_cast<ULONG>(plain.size()), nullptr, work, 16, out.data() + 16,
                static_cast<ULONG>(plain.size()), &size, 0);
  BCryptDestroyKey(handle);
  BCryptCloseAlgorithmProvider(algorithm, 0);
  return out;
}

std::string AsString(const std::vector<BYTE>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(DecryptPayload, RoundTripsEveryLengthAroundTheBlockSize) {
  for (size_t n : {1u, 15u, 16u, 17u, 32u, 33u, 4096u, 100000u}) {
    std::string plain(n, '\0');
    // The pattern advances by 112 from one block to the next, so swapped or repeated neighbours
    // would show.
    for (size_t i = 0; i < n; ++i) plain[i] = static_cast<char>(i * 7 + 3);
    std::vector<BYTE> payload = Encrypt(plain, PayloadKey);
    std::vector<BYTE> out = {1, 2, 3};  // emptied first
    ASSERT_TRUE(DecryptPayload(payload.data(), static_cast<DWORD>(payload.size()), out)) << n;
    EXPECT_EQ(AsString(out), plain) << n;
  }
}

// Catches chaining state left over from the first call.
TEST(DecryptPayload, SameResultWhenCalledTwice) {
  std::vector<BYTE> payload = Encrypt(std::string(1000, 'x'), PayloadKey);
  std::vector<BYTE> first, second;
  ASSERT_TRUE(DecryptPayload(payload.data(), static_cast<DWORD>(payload.size()), first));
  ASSERT_TRUE(DecryptPayload(payload.data(), static_cast<DWORD>(payload.size()), second));
  EXPECT_EQ(first, second);
}

TEST(DecryptPayload, RefusesWhatIsNotAPayload) {
  std::vector<BYTE> good = Encrypt(std::string(100, 'y'), PayloadKey);
  std::vector<BYTE> out;
  EXPECT_FALSE(DecryptPayload(nullptr, 64, out));
  EXPECT_FALSE(DecryptPayload(good.data(), 16, out));  // the IV alone
  for (DWORD size = 17; size < 32; ++size) EXPECT_FALSE(DecryptPayload(good.data(), size, out)) << size;
  // 100 bytes make 16 + 112 = 128, so one byte less leaves a partial block.
  EXPECT_FALSE(DecryptPayload(good.data(), static_cast<DWORD>(good.size() - 1), out));

  unsigned char otherKey[32];
  memcpy(otherKey, PayloadKey, 32);
  // A single differing bit is enough. CBC carries no authentication, so a wrong key shows only
  // through the padding it produces.
  otherKey[31] ^= 1;
  std::vector<BYTE> foreign = Encrypt(std::string(100, 'y'), otherKey);
  EXPECT_FALSE(DecryptPayload(foreign.data(), static_cast<DWORD>(foreign.size()), out));

  std::vector<BYTE> damaged = good;
  damaged.back() ^= 0x55;  // the last block carries the padding
  EXPECT_FALSE(DecryptPayload(damaged.data(), static_cast<DWORD>(damaged.size()), out));
}

TEST(DecryptPayload, RefusesALastBlockWhosePaddingIsNotPkcs7) {
  // Under Wine CNG takes a final 0x00 for valid padding; Windows does not, and neither may we.
  const std::pair<const char*, std::string> cases[] = {
      {"final zero byte", std::string(31, 'z') + std::string(1, '\0')},
      {"final 17", std::string(31, 'z') + std::string(1, '\x11')},
      {"unequal padding bytes", std::string(28, 'z') + "\x03\x04\x04\x04"},
  };
  for (const auto& [what, plain] : cases) {
    std::vector<BYTE> payload = EncryptUnpadded(plain);
    std::vector<BYTE> out;
    EXPECT_FALSE(DecryptPayload(payload.data(), static_cast<DWORD>(payload.size()), out)) << what;
  }
  // The counterpart with correct padding, made by the same helper: it shows that the refusals
  // above come from the padding alone.
  std::vector<BYTE> padded = EncryptUnpadded(std::string(28, 'z') + "\x04\x04\x04\x04");
  std::vector<BYTE> out;
  ASSERT_TRUE(DecryptPayload(padded.data(), static_cast<DWORD>(padded.size()), out));
  EXPECT_EQ(AsString(out), std::string(28, 'z'));
}

TEST(PaddingLength, CountsOnlyOneToSixteenEqualBytes) {
  struct Case {
    BYTE tail[4];  // the last four bytes of a block of 0x41
    uint32_t length;
  };
  const Case cases[] = {
      {{0x41, 0x41, 0x41, 0x01}, 1}, {{0x41, 0x41, 0x02, 0x02}, 2}, {{0x41, 0x41, 0x41, 0x02}, 0},
      {{0x04, 0x04, 0x04, 0x04}, 4}, {{0x41, 0x41, 0x41, 0x00}, 0}, {{0x41, 0x41, 0x41, 0x11}, 0},
      {{0x41, 0x41, 0x41, 0xFF}, 0}, {{0x03, 0x04, 0x04, 0x04}, 0},
  };
  for (const Case& c : cases) {
    BYTE block[16];
    // 0x41 is 65, above 16, so the filler can never pass for padding itself. A length of 0 means
    // the padding is invalid.
    memset(block, 0x41, sizeof(block));
    memcpy(block + 12, c.tail, 4);
    EXPECT_EQ(PaddingLength(block), c.length) << int(c.tail[3]);
  }
  BYTE whole[16];
  memset(whole, 16, sizeof(whole));
  EXPECT_EQ(PaddingLength(whole), 16u);
  // The first byte is the farthest from the one that states the length and must be compared as
  // well.
  whole[0] = 15;
  EXPECT_EQ(PaddingLength(whole), 0u);
}

}  // namespace
