// One LZMA or LZMA2 coder decoded step by step into a ring buffer: the ring is the coder's
// dictionary, no larger than the dictionary its properties declare or, when that is smaller,
// than the coder's whole output. The steps end exactly as the decoder's whole-folder decoding
// ends a coder: the same checks of the end mark, the input used up and the output size.
#pragma once

#include <7zTypes.h>
#include <Lzma2Dec.h>
#include <LzmaDec.h>

#include <cstddef>

// The ring for a coder of `unpackSize` output bytes under its properties; 0 when the properties
// are not LZMA's or LZMA2's. `align` rounds a ring that turns over up to a multiple of it.
size_t LzmaRingSize(bool lzma2, const Byte* props, unsigned propsSize, UInt64 unpackSize,
                    size_t align = 1);

struct LzmaRing {
  bool lzma2 = false;
  CLzmaDec lzma;
  CLzma2Dec lzma2State;
  ILookInStreamPtr in = nullptr;
  UInt64 inLeft = 0;       // packed bytes not yet taken
  UInt64 unpackSize = 0;
  UInt64 made = 0;         // output bytes so far
  bool finished = false;   // the coder's stream ended as it must
  // LZMA2 only: the input is a range cut from a stream before a chunk (lzma2_cuts.h), so the end
  // mark that closes a whole stream follows its last byte.
  bool markAfterInput = false;

  CLzmaDec& Dec() { return lzma2 ? lzma2State.decoder : lzma; }
};

// Allocates the decoder and a ring of `ring` bytes and reads from `in`, which stands at the
// coder's packed stream of `packSize` bytes.
SRes OpenLzmaRing(LzmaRing& ring, bool lzma2, const Byte* props, unsigned propsSize, size_t size,
                  ILookInStreamPtr in, UInt64 packSize, UInt64 unpackSize, ISzAllocPtr alloc);
void CloseLzmaRing(LzmaRing& ring, ISzAllocPtr alloc);

// Decodes up to `want` more bytes at the ring's position (the caller turns the ring over to 0
// once its end is reached and everything in it was used). `want` 0 asks only for the end.
SRes StepLzmaRing(LzmaRing& ring, UInt64 want);
