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

// Points `stream` at the `size` bytes at `base`, position 0.
void InitMemoryLookStream(MemoryLookStream& stream, const void* base, uint64_t size);
