// AES-256-CBC over the payload resource: a 16-byte IV, then ciphertext in whole 16-byte blocks
// ending in PKCS #7 padding, under the build's PayloadKey. Any block can be decrypted on its own
// from the block before it (the IV before the first), so readers decrypt only what they use.
#pragma once

#include <windows.h>

#include <bcrypt.h>

#include <cstddef>
#include <cstdint>

constexpr uint32_t kCipherBlock = 16;

// CNG's calls, looked up in the system folder's bcrypt.dll when a cipher opens.
struct CngCalls {
  decltype(&BCryptOpenAlgorithmProvider) openAlgorithm;
  decltype(&BCryptSetProperty) setProperty;
  decltype(&BCryptGenerateSymmetricKey) generateKey;
  decltype(&BCryptDecrypt) decrypt;
  decltype(&BCryptDestroyKey) destroyKey;
  decltype(&BCryptCloseAlgorithmProvider) closeAlgorithm;
};

// One provider and AES-CBC key, for one thread at a time.
struct PayloadCipher {
  CngCalls cng = {};
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_KEY_HANDLE key = nullptr;
  BYTE lastIv[16] = {};  // the chaining value of the key's last decryption
  bool used = false;
};

// True with both handles; on failure (bcrypt.dll missing too) nothing stays open.
bool OpenPayloadCipher(PayloadCipher& cipher);
void ClosePayloadCipher(PayloadCipher& cipher);

// Decrypts the `count` ciphertext blocks at `in`, whose chaining value is the block at `chain`
// (the ciphertext block before them, or the IV), into `out`; `out` may be `in` itself.
bool DecryptChainedBlocks(PayloadCipher& cipher, const BYTE* chain, const BYTE* in, size_t count,
                          BYTE* out);

// Decrypts `count` ciphertext blocks from block `first` (0 = the block after the IV) of the
// `size`-byte resource into `out`. The blocks must lie inside the ciphertext.
bool DecryptPayloadBlocks(PayloadCipher& cipher, const BYTE* resource, uint64_t first,
                          size_t count, BYTE* out);

// The padding length a decrypted last block declares: 1 to 16 with that many equal bytes, else 0.
uint32_t PaddingLength(const BYTE* lastBlock);

// The plaintext length of the resource: its ciphertext must be whole blocks, at least one, and
// its last block must carry valid padding. False when it is no payload under this key (mostly).
bool PayloadPlainSize(PayloadCipher& cipher, const BYTE* resource, DWORD size,
                      uint64_t* plainSize);
