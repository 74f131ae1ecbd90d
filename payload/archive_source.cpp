/*
 * Picks the memory or the cipher stream by the `encrypted` flag, which OpenSourceStream copies
 * into the stream first because the other functions choose by that copy.
 */
#include "payload/archive_source.h"

#include <cstring>

bool OpenSourceStream(const ArchiveSource& source, SourceStream& stream) {
  stream.encrypted = source.encrypted;
  if (source.encrypted)
    return OpenCipherLookStream(stream.cipher, source.bytes, source.size, source.file, source.fileOffset);
  InitMemoryLookStream(stream.memory, source.bytes, source.size);
  return true;
}

void CloseSourceStream(SourceStream& stream) {
  if (stream.encrypted) CloseCipherLookStream(stream.cipher);
}

ILookInStreamPtr SourceLook(const SourceStream& stream) {
  return stream.encrypted ? &stream.cipher.vt : &stream.memory.vt;
}

bool PeekSourceBytes(SourceStream& stream, uint64_t offset, Byte* out, size_t size) {
  if (stream.encrypted) return PeekCipherBytes(stream.cipher, offset, out, size);
  const MemoryLookStream& memory = stream.memory;
  // Comparing with what is left avoids a sum that could overflow: of 100 bytes, offset 90 leaves
  // 10, so a size of 20 fails.
  if (size > kCipherPeekBytes || offset > memory.size || size > memory.size - offset) return false;
  memcpy(out, memory.base + offset, size);
  return true;
}

bool EnsureSourceReaders(const ArchiveSource& source, SourceReaders& readers, unsigned count) {
  while (readers.count < count) {
    SourceStream& stream = readers.own[readers.count];
    // `count` rises only after a successful open, so CloseSourceReaders never touches a stream
    // that failed to open.
    if (!OpenSourceStream(source, stream)) return false;
    readers.look[readers.count] = SourceLook(stream);
    ++readers.count;
  }
  return true;
}

void CloseSourceReaders(SourceReaders& readers) {
  // Readers below `first` were lent to the worker and stay open.
  for (unsigned k = readers.first; k < readers.count; ++k) CloseSourceStream(readers.own[k]);
  readers.count = readers.first;
}
