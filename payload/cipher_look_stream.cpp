#include "payload/cipher_look_stream.h"

#include <cstring>

#include "app/stop_request.h"
#include "payload/memory_look_stream.h"

namespace {

// The decoders look ahead 256 KiB at a time; a window of that size plus the block the position
// starts in serves one look with one decryption.
constexpr size_t kWindowBytes = (1u << 18) + kCipherBlock;
constexpr uint64_t kTailBytes = 4096;

CipherLookStream& Self(ILookInStreamPtr p) {
  return *reinterpret_cast<CipherLookStream*>(const_cast<ILookInStream*>(p));
}

// Decrypts the blocks from the one holding the position on; false only when CNG fails.
bool Refill(CipherLookStream& s) {
  const uint64_t first = s.position / kCipherBlock;
  const uint64_t blocksLeft = (s.plainSize + kCipherBlock - 1) / kCipherBlock - first;
  const size_t blocks = static_cast<size_t>(
      blocksLeft < kWindowBytes / kCipherBlock ? blocksLeft : kWindowBytes / kCipherBlock);
  s.windowStart = first * kCipherBlock;
  s.windowLength = 0;
  if (!DecryptPayloadBlocks(s.cipher, s.resource, first, blocks, s.window)) return false;
  const uint64_t end = s.windowStart + blocks * kCipherBlock;
  s.windowLength = static_cast<size_t>((end < s.plainSize ? end : s.plainSize) - s.windowStart);
  return true;
}

// Offers at most what was asked for, as MemoryLookStream does (the Copy coder copies all it is
// offered), and at most what the window holds from the position on.
SRes Look(ILookInStreamPtr p, const void** buf, size_t* size) {
  CipherLookStream& s = Self(p);
  if (s.position >= s.plainSize) {
    *buf = s.window;
    *size = 0;
    return SZ_OK;
  }
  const uint64_t windowEnd = s.windowStart + s.windowLength;
  // A short tail of the window is decrypted again with what follows, rather than offered alone.
  const bool shortTail = s.position < windowEnd && windowEnd - s.position < *size &&
                         windowEnd - s.position < kTailBytes && windowEnd < s.plainSize;
  if (s.position < s.windowStart || s.position >= windowEnd || shortTail) {
    // A stopped installation reads no further block: the decoding fails and its files go.
    if (StopRequested() || !Refill(s)) {
      *size = 0;
      return SZ_ERROR_READ;
    }
  }
  const size_t offset = static_cast<size_t>(s.position - s.windowStart);
  const size_t held = s.windowLength - offset;
  *buf = s.window + offset;
  if (*size > held) *size = held;
  return SZ_OK;
}

SRes Skip(ILookInStreamPtr p, size_t offset) {
  Self(p).position += offset;
  return SZ_OK;
}

SRes Read(ILookInStreamPtr p, void* buf, size_t* size) {
  Byte* out = static_cast<Byte*>(buf);
  size_t wanted = *size, done = 0;
  while (done < wanted) {
    const void* piece = nullptr;
    size_t length = wanted - done;
    SRes result = Look(p, &piece, &length);
    if (result != SZ_OK) {
      *size = done;
      return result;
    }
    if (length == 0) break;
    memcpy(out + done, piece, length);
    Self(p).position += length;
    done += length;
  }
  *size = done;
  return SZ_OK;
}

SRes Seek(ILookInStreamPtr p, Int64* pos, ESzSeek origin) {
  CipherLookStream& s = Self(p);
  SeekLookPosition(s.position, s.plainSize, pos, origin);
  return SZ_OK;
}

}  // namespace

bool OpenCipherLookStream(CipherLookStream& stream, const BYTE* resource, uint64_t plainSize) {
  stream.vt.Look = Look;
  stream.vt.Skip = Skip;
  stream.vt.Read = Read;
  stream.vt.Seek = Seek;
  stream.resource = resource;
  stream.plainSize = plainSize;
  stream.position = 0;
  stream.windowStart = 0;
  stream.windowLength = 0;
  stream.window = static_cast<Byte*>(HeapAlloc(GetProcessHeap(), 0, kWindowBytes));
  if (!stream.window) return false;
  if (!OpenPayloadCipher(stream.cipher)) {
    HeapFree(GetProcessHeap(), 0, stream.window);
    stream.window = nullptr;
    return false;
  }
  return true;
}

void CloseCipherLookStream(CipherLookStream& stream) {
  ClosePayloadCipher(stream.cipher);
  if (stream.window) HeapFree(GetProcessHeap(), 0, stream.window);
  stream.window = nullptr;
}
