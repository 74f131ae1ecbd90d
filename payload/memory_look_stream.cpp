/*
 * Lends an archive in memory to the decoder through four callbacks that share one position. Look
 * hands out a pointer into the archive without moving, Skip then moves past what was used, Read
 * copies and moves, and Seek sets the position. InitMemoryLookStream must run first; it keeps only
 * the pointer, so the bytes must outlive the stream.
 */
#include "payload/memory_look_stream.h"

#include <cstring>

namespace {

MemoryLookStream& Self(ILookInStreamPtr p) {
  return *reinterpret_cast<MemoryLookStream*>(const_cast<ILookInStream*>(p));
}

// A seek or skip may leave the position past the end; that counts as 0 bytes left, where a plain
// subtraction would wrap to a huge number.
uint64_t Remaining(const MemoryLookStream& s) { return s.position < s.size ? s.size - s.position : 0; }

// Offers at most what was asked for: the decoder's Copy coder copies every byte it is offered
// into a buffer sized for the stream it is reading, so offering more would overrun it.
SRes Look(ILookInStreamPtr p, const void** buf, size_t* size) {
  MemoryLookStream& s = Self(p);
  uint64_t left = Remaining(s);
  if (left == 0) {
    *buf = s.base;
    *size = 0;
    return SZ_OK;
  }
  *buf = s.base + s.position;
  if (*size > left) *size = static_cast<size_t>(left);
  return SZ_OK;
}

SRes Skip(ILookInStreamPtr p, size_t offset) {
  Self(p).position += offset;
  return SZ_OK;
}

SRes Read(ILookInStreamPtr p, void* buf, size_t* size) {
  MemoryLookStream& s = Self(p);
  uint64_t left = Remaining(s);
  if (*size > left) *size = static_cast<size_t>(left);
  if (*size) memcpy(buf, s.base + s.position, *size);
  s.position += *size;
  return SZ_OK;
}

SRes Seek(ILookInStreamPtr p, Int64* pos, ESzSeek origin) {
  MemoryLookStream& s = Self(p);
  SeekLookPosition(s.position, s.size, pos, origin);
  return SZ_OK;
}

}  // namespace

void SeekLookPosition(uint64_t& position, uint64_t size, Int64* pos, ESzSeek origin) {
  // A negative offset still works, since unsigned addition wraps: from the end of 100 bytes, -32
  // gives 68.
  const uint64_t offset = static_cast<uint64_t>(*pos);
  if (origin == SZ_SEEK_SET)
    position = offset;
  else if (origin == SZ_SEEK_CUR)
    position += offset;
  else
    position = size + offset;
  *pos = static_cast<Int64>(position);
}

void InitMemoryLookStream(MemoryLookStream& stream, const void* base, uint64_t size) {
  stream.vt.Look = Look;
  stream.vt.Skip = Skip;
  stream.vt.Read = Read;
  stream.vt.Seek = Seek;
  stream.base = static_cast<const Byte*>(base);
  stream.size = size;
  stream.position = 0;
}
