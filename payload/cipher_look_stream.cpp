#include "payload/cipher_look_stream.h"

#include <cstring>

#include "app/stop_request.h"
#include "payload/memory_look_stream.h"
#include "payload/stage_clock.h"

namespace {

// The decoders look ahead 256 KiB at a time; a window of that size plus the block the position
// starts in serves one look with one decryption.
constexpr size_t kWindowBytes = (1u << 18) + kCipherBlock;
constexpr uint64_t kTailBytes = 4096;

CipherLookStream& Self(ILookInStreamPtr p) {
  return *reinterpret_cast<CipherLookStream*>(const_cast<ILookInStream*>(p));
}

// The chaining block and `blocks` ciphertext blocks from block `first` into `into`. The handle
// is this stream's alone, so the position is set and then read from. (A read at an OVERLAPPED
// offset is the same on Windows, but Wine then asks its server about a completion port on every
// call, one round trip per 256 KiB that all workers queue for.)
bool ReadFromFile(CipherLookStream& s, uint64_t first, size_t blocks, Byte* into) {
  LARGE_INTEGER at;  // the block before `first`, or the IV
  at.QuadPart = static_cast<LONGLONG>(s.fileOffset + first * kCipherBlock);
  const DWORD length = static_cast<DWORD>((blocks + 1) * kCipherBlock);
  DWORD got = 0;
  StageTimer timer(kStageRead, length);
  return SetFilePointerEx(s.file, at, nullptr, FILE_BEGIN) &&
         ReadFile(s.file, into, length, &got, nullptr) && got == length;
}

// Decrypts the blocks from the one holding the position on; false only when CNG or the file
// fails.
bool Refill(CipherLookStream& s) {
  const uint64_t first = s.position / kCipherBlock;
  const uint64_t blocksLeft = (s.plainSize + kCipherBlock - 1) / kCipherBlock - first;
  const size_t blocks = static_cast<size_t>(
      blocksLeft < kWindowBytes / kCipherBlock ? blocksLeft : kWindowBytes / kCipherBlock);
  s.windowStart = first * kCipherBlock;
  s.windowLength = 0;
  const bool decrypted =
      s.file != INVALID_HANDLE_VALUE
          ? ReadFromFile(s, first, blocks, s.buffer) &&
                DecryptChainedBlocks(s.cipher, s.buffer, s.window, blocks, s.window)
          : DecryptPayloadBlocks(s.cipher, s.resource, first, blocks, s.window);
  if (!decrypted) return false;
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

bool PeekCipherBytes(CipherLookStream& s, uint64_t offset, Byte* out, size_t size) {
  if (size == 0) return true;
  if (size > kCipherPeekBytes || offset > s.plainSize || size > s.plainSize - offset) return false;
  const uint64_t first = offset / kCipherBlock;
  const size_t blocks = static_cast<size_t>((offset + size - 1) / kCipherBlock - first + 1);
  Byte buffer[kCipherBlock + kCipherPeekBytes + 2 * kCipherBlock];
  Byte* plain = buffer + kCipherBlock;
  const bool decrypted =
      s.file != INVALID_HANDLE_VALUE
          ? ReadFromFile(s, first, blocks, buffer) && DecryptChainedBlocks(s.cipher, buffer, plain, blocks, plain)
          : DecryptPayloadBlocks(s.cipher, s.resource, first, blocks, plain);
  if (decrypted) memcpy(out, plain + offset % kCipherBlock, size);
  return decrypted;
}

bool OpenCipherLookStream(CipherLookStream& stream, const BYTE* resource, uint64_t plainSize,
                          const wchar_t* file, uint64_t fileOffset) {
  stream.vt.Look = Look;
  stream.vt.Skip = Skip;
  stream.vt.Read = Read;
  stream.vt.Seek = Seek;
  stream.resource = resource;
  stream.plainSize = plainSize;
  stream.position = 0;
  stream.windowStart = 0;
  stream.windowLength = 0;
  stream.file = INVALID_HANDLE_VALUE;
  stream.fileOffset = fileOffset;
  stream.buffer = static_cast<Byte*>(HeapAlloc(GetProcessHeap(), 0, kCipherBlock + kWindowBytes));
  stream.window = stream.buffer ? stream.buffer + kCipherBlock : nullptr;
  if (!stream.buffer) return false;
  // The window's pages are written once before the first read lands in them. Wine's ReadFile
  // probes every page of its buffer by reading a byte and writing it back: on a page never
  // touched that is two faults, the second replacing the shared zero page and flushing the TLB
  // of every CPU the process runs on, which cost ten workers together about a third of a second
  // of CPU time on a 123 MB payload. Windows faults the same pages in once either way.
  memset(stream.buffer, 0, kCipherBlock + kWindowBytes);
  if (!OpenPayloadCipher(stream.cipher)) {
    HeapFree(GetProcessHeap(), 0, stream.buffer);
    stream.buffer = stream.window = nullptr;
    return false;
  }
  if (file)
    stream.file = CreateFileW(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  return true;
}

void CloseCipherLookStream(CipherLookStream& stream) {
  ClosePayloadCipher(stream.cipher);
  if (stream.file != INVALID_HANDLE_VALUE) CloseHandle(stream.file);
  stream.file = INVALID_HANDLE_VALUE;
  if (stream.buffer) HeapFree(GetProcessHeap(), 0, stream.buffer);
  stream.buffer = stream.window = nullptr;
}
