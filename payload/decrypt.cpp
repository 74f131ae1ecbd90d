/*
 * Decrypts every block after the leading one in a single call, with a cipher opened and closed
 * here.
 */
#include "payload/decrypt.h"

#include "payload/payload_cipher.h"

bool DecryptPayload(const BYTE* data, DWORD size, std::vector<BYTE>& plaintext) {
  plaintext.clear();
  if (!data || size <= kCipherBlock) return false;
  PayloadCipher cipher;
  if (!OpenPayloadCipher(cipher)) return false;
  uint64_t plainSize = 0;
  bool ok = PayloadPlainSize(cipher, data, size, &plainSize);
  if (ok) {
    // The padding is decrypted too, so the buffer spans whole blocks until plainSize cuts it.
    plaintext.resize(size - kCipherBlock);
    ok = DecryptPayloadBlocks(cipher, data, 0, plaintext.size() / kCipherBlock, plaintext.data());
    plaintext.resize(plainSize);
  }
  ClosePayloadCipher(cipher);
  return ok;
}
