#include "payload/decrypt.h"

#include <bcrypt.h>

#include <cstring>

#include "app/build_settings.h"

namespace {

constexpr DWORD kIvSize = 16;

bool Succeeded(NTSTATUS status) { return status >= 0; }

}  // namespace

bool DecryptPayload(const BYTE* data, DWORD size, std::vector<BYTE>& plaintext) {
  plaintext.clear();
  if (!data || size <= kIvSize) return false;

  BCRYPT_ALG_HANDLE algorithm = nullptr;
  if (!Succeeded(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_AES_ALGORITHM, nullptr, 0)))
    return false;

  BYTE iv[kIvSize];
  memcpy(iv, data, kIvSize);
  BCRYPT_KEY_HANDLE key = nullptr;
  bool ok =
      Succeeded(BCryptSetProperty(algorithm, BCRYPT_CHAINING_MODE,
                                  reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_CBC)),
                                  sizeof(BCRYPT_CHAIN_MODE_CBC), 0)) &&
      Succeeded(BCryptGenerateSymmetricKey(algorithm, &key, nullptr, 0,
                                           const_cast<PUCHAR>(PayloadKey), sizeof(PayloadKey), 0));

  PUCHAR cipher = const_cast<PUCHAR>(data + kIvSize);
  const ULONG cipherSize = size - kIvSize;
  ULONG needed = 0;
  ok = ok && Succeeded(BCryptDecrypt(key, cipher, cipherSize, nullptr, iv, kIvSize, nullptr, 0,
                                     &needed, BCRYPT_BLOCK_PADDING)) &&
       needed != 0;

  if (ok) {
    plaintext.resize(needed);
    // The call updates the IV buffer it is given, so every decryption starts from the resource's.
    memcpy(iv, data, kIvSize);
    ULONG produced = 0;
    ok = Succeeded(BCryptDecrypt(key, cipher, cipherSize, nullptr, iv, kIvSize, plaintext.data(),
                                 needed, &produced, BCRYPT_BLOCK_PADDING));
    if (ok) plaintext.resize(produced);
  }

  if (key) BCryptDestroyKey(key);
  BCryptCloseAlgorithmProvider(algorithm, 0);
  return ok;
}
