// The decoder's look-ahead input stream over an archive held in memory.
#pragma once

#include <7zTypes.h>

#include <cstdint>

// The decoder calls the four operations of `vt` with a pointer to `vt`, which is why it comes
// first. Every operation succeeds.
struct MemoryLookStream {
  ILookInStream vt;
  const Byte* base;
  uint64_t size;
  uint64_t position;
};

// The decoder's seek on a stream of `size` bytes: moves `position` as `origin` says and answers
// the new position in *pos. Shared by every look stream of the payload.
void SeekLookPosition(uint64_t& position, uint64_t size, Int64* pos, ESzSeek origin);

// Points `stream` at the `size` bytes at `base`, position 0.
void InitMemoryLookStream(MemoryLookStream& stream, const void* base, uint64_t size);
