/*
 * Decodes an LZMA or LZMA2 stream in steps into one buffer that is also the decoder's dictionary.
 * Callers size it with LzmaRingSize, open the ring, step until `finished`, then close it. The ring
 * counts input left and output made, and the end is accepted only when both match the stated
 * sizes.
 */
#include "payload/lzma_ring.h"

#include "payload/stage_clock.h"

namespace {

constexpr size_t kLookahead = 1u << 18;  // what the decoder's own loops ask for

UInt64 DictionarySize(bool lzma2, const Byte* props, unsigned propsSize) {
  if (lzma2) {
    if (propsSize != 1 || props[0] > 40) return 0;
    const Byte p = props[0];
    // The low bit picks 2 or 3 and the rest the shift: 24 gives 2 << 23, 16 MiB, and 25 gives 3 <<
    // 23, 24 MiB.
    return p == 40 ? 0xFFFFFFFFull : static_cast<UInt64>((2u | (p & 1u)) << (p / 2 + 11));
  }
  CLzmaProps decoded;
  if (LzmaProps_Decode(&decoded, props, propsSize) != SZ_OK) return 0;
  return decoded.dicSize;
}

}  // namespace

size_t LzmaRingSize(bool lzma2, const Byte* props, unsigned propsSize, UInt64 unpackSize,
                    size_t align) {
  const UInt64 dictionary = DictionarySize(lzma2, props, propsSize);
  if (dictionary == 0) return 0;
  // A ring smaller than the dictionary is only sound when it never turns: the whole output.
  UInt64 ring = unpackSize <= dictionary ? unpackSize : (dictionary + align - 1) / align * align;
  // Empty output still gets one byte, since 0 reports failure.
  if (ring == 0) ring = 1;
  // Where size_t has 32 bits, a size that does not survive the cast is refused.
  return static_cast<size_t>(ring) == ring ? static_cast<size_t>(ring) : 0;
}

SRes OpenLzmaRing(LzmaRing& ring, bool lzma2, const Byte* props, unsigned propsSize, size_t size,
                  ILookInStreamPtr in, UInt64 packSize, UInt64 unpackSize, ISzAllocPtr alloc) {
  ring.lzma2 = lzma2;
  // Clears the decoder's pointers before anything can fail, so CloseLzmaRing finds no stray ones
  // after a failed open.
  LzmaDec_CONSTRUCT(&ring.lzma)
  Lzma2Dec_CONSTRUCT(&ring.lzma2State)
  ring.in = in;
  ring.inLeft = packSize;
  ring.unpackSize = unpackSize;
  ring.made = 0;
  ring.finished = false;
  ring.markAfterInput = false;
  SRes result = lzma2 ? (propsSize == 1 ? Lzma2Dec_AllocateProbs(&ring.lzma2State, props[0], alloc)
                                        : SZ_ERROR_DATA)
                      : LzmaDec_AllocateProbs(&ring.lzma, props, propsSize, alloc);
  if (result != SZ_OK) return result;
  CLzmaDec& dec = ring.Dec();
  dec.dic = static_cast<Byte*>(ISzAlloc_Alloc(alloc, size));
  if (!dec.dic) return SZ_ERROR_MEM;
  dec.dicBufSize = size;
  if (lzma2)
    Lzma2Dec_Init(&ring.lzma2State);
  else
    LzmaDec_Init(&ring.lzma);
  return SZ_OK;
}

void CloseLzmaRing(LzmaRing& ring, ISzAllocPtr alloc) {
  CLzmaDec& dec = ring.Dec();
  ISzAlloc_Free(alloc, dec.dic);
  dec.dic = nullptr;
  if (ring.lzma2)
    Lzma2Dec_FreeProbs(&ring.lzma2State, alloc);
  else
    LzmaDec_FreeProbs(&ring.lzma, alloc);
}

SRes StepLzmaRing(LzmaRing& ring, UInt64 want) {
  CLzmaDec& dec = ring.Dec();
  // `want` must not exceed the output still due, nor the room between dicPos and the buffer's end:
  // this step does not wrap the position.
  const bool last = want == ring.unpackSize - ring.made;
  const void* in = nullptr;
  size_t lookahead = ring.inLeft < kLookahead ? static_cast<size_t>(ring.inLeft) : kLookahead;
  static const Byte kEndMark = 0;
  // Supplies the zero control byte that ends an LZMA2 stream when the packed input itself stops
  // before it.
  const bool mark = ring.inLeft == 0 && ring.markAfterInput;
  if (mark) {
    in = &kEndMark;  // offered once: a decoder that takes it for anything else fails after it
    lookahead = 1;
    ring.markAfterInput = false;
  } else {
    RINOK(ILookInStream_Look(ring.in, &in, &lookahead))
  }
  SizeT inProcessed = lookahead;
  const SizeT before = dec.dicPos;
  const SizeT limit = dec.dicPos + static_cast<SizeT>(want);
  const ELzmaFinishMode finish = last ? LZMA_FINISH_END : LZMA_FINISH_ANY;
  ELzmaStatus status;
  const Byte* bytes = static_cast<const Byte*>(in);
  const int64_t start = StageNow();
  SRes result = ring.lzma2 ? Lzma2Dec_DecodeToDic(&ring.lzma2State, limit, bytes, &inProcessed, finish, &status)
                           : LzmaDec_DecodeToDic(&ring.lzma, limit, bytes, &inProcessed, finish, &status);
  AddStageTime(kStageDecode, start, dec.dicPos - before);
  // The supplied mark is not part of the input, so it is neither counted here nor skipped at the
  // end.
  if (!mark) ring.inLeft -= inProcessed;
  ring.made += dec.dicPos - before;
  if (result != SZ_OK) return result;
  if (status == LZMA_STATUS_FINISHED_WITH_MARK) {
    ring.finished = true;
    return ring.made != ring.unpackSize || ring.inLeft != 0 ? SZ_ERROR_DATA : SZ_OK;
  }
  // Plain LZMA may end without a mark, so matching sizes and the decoder's own status settle it.
  if (!ring.lzma2 && ring.made == ring.unpackSize && ring.inLeft == 0 &&
      status == LZMA_STATUS_MAYBE_FINISHED_WITHOUT_MARK) {
    ring.finished = true;
    return SZ_OK;
  }
  // No input taken and no output made means the data cannot continue; failing here keeps a caller
  // from stepping forever.
  if (inProcessed == 0 && before == dec.dicPos) return SZ_ERROR_DATA;
  return mark ? SZ_OK : ILookInStream_Skip(ring.in, inProcessed);
}
