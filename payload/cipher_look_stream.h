// The decoder's look-ahead input stream over the encrypted payload resource: it decrypts the
// blocks around the read position into a small window of its own, so the archive is never held
// decrypted as a whole. Each reader (the thread that opens the archive, every decoding worker)
// has its own stream and its own CNG key. Given the executable's file, it reads the ciphertext
// from there with ReadFile and decrypts it where it lands, so the payload never becomes part of
// the process's memory, mapped or copied.
#pragma once

#include <windows.h>

#include <7zTypes.h>

#include <cstdint>

#include "payload/payload_cipher.h"

// The decoder calls the four operations of `vt` with a pointer to `vt`, which is why it comes
// first. An operation fails only when CNG refuses a decryption.
struct CipherLookStream {
  ILookInStream vt;
  const BYTE* resource;
  uint64_t plainSize;  // the archive's length, the padding left out
  uint64_t position;
  PayloadCipher cipher;
  HANDLE file;          // the executable, or INVALID_HANDLE_VALUE to read `resource` in memory
  uint64_t fileOffset;  // where the resource starts in it
  Byte* buffer;         // one cipher block (the chaining value), then the window
  Byte* window;
  uint64_t windowStart;  // archive offset of window[0], a multiple of the block size
  size_t windowLength;   // decrypted bytes held, never past plainSize
};

// Opens the stream's own key over a resource whose plaintext length PayloadPlainSize found.
// With `file` (a path), the stream reads the same bytes from that file at `fileOffset` through a
// handle of its own; a file that cannot be opened leaves it reading `resource`. False when CNG or
// the window allocation fails; nothing then needs closing.
bool OpenCipherLookStream(CipherLookStream& stream, const BYTE* resource, uint64_t plainSize,
                          const wchar_t* file = nullptr, uint64_t fileOffset = 0);
void CloseCipherLookStream(CipherLookStream& stream);

// Decrypts only the blocks that hold the `size` archive bytes at `offset` (at most
// kCipherPeekBytes), leaving the stream's position and window alone: for reading a few bytes at
// many places. False when they lie past the archive's end or CNG or the file fails.
constexpr size_t kCipherPeekBytes = 32;
bool PeekCipherBytes(CipherLookStream& stream, uint64_t offset, Byte* out, size_t size);
