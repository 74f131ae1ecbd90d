#include "payload/bcj2_stream.h"

#include <Bcj2.h>

#include "payload/lzma_ring.h"
#include "payload/stage_clock.h"

namespace {

constexpr size_t kLookahead = 1u << 18;

// The coders' outputs as the branch decoder's streams, in the whole-folder decoding's order.
constexpr unsigned kStreamOfCoder[3] = {BCJ2_STREAM_JUMP, BCJ2_STREAM_CALL, BCJ2_STREAM_MAIN};

struct Bcj2Run {
  CBcj2Dec dec;
  LzmaRing rings[3];
  size_t used[3] = {0, 0, 0};  // ring offset up to which the branch decoder took the bytes
  ILookInStreamPtr rc = nullptr;
  UInt64 rcLeft = 0;    // range-coder bytes not yet looked at
  size_t rcOffered = 0; // bytes of the last look
};

// Gives the branch decoder more of coder k's output; false with SZ_OK in *result when the coder
// has nothing more.
bool FeedCoder(Bcj2Run& run, unsigned k, SRes* result) {
  LzmaRing& ring = run.rings[k];
  CLzmaDec& dic = ring.Dec();
  const unsigned stream = kStreamOfCoder[k];
  const bool fourBytes = stream != BCJ2_STREAM_MAIN;
  run.used[k] = static_cast<size_t>(run.dec.bufs[stream] - dic.dic);
  for (;;) {
    size_t ready = dic.dicPos - run.used[k];
    if (fourBytes) ready &= ~static_cast<size_t>(3);
    if (ready > 0) {
      run.dec.bufs[stream] = dic.dic + run.used[k];
      run.dec.lims[stream] = dic.dic + run.used[k] + ready;
      return true;
    }
    if (ring.finished) return false;
    if (dic.dicPos == dic.dicBufSize && run.used[k] == dic.dicPos) {
      dic.dicPos = 0;
      run.used[k] = 0;
    }
    const UInt64 room = dic.dicBufSize - dic.dicPos;
    const UInt64 left = ring.unpackSize - ring.made;
    *result = StepLzmaRing(ring, room < left ? room : left);
    if (*result != SZ_OK) return false;
  }
}

bool FeedRc(Bcj2Run& run, SRes* result) {
  *result = ILookInStream_Skip(run.rc, run.rcOffered);
  if (*result != SZ_OK) return false;
  run.rcOffered = 0;
  if (run.rcLeft == 0) return false;
  const void* in = nullptr;
  size_t size = run.rcLeft < kLookahead ? static_cast<size_t>(run.rcLeft) : kLookahead;
  *result = ILookInStream_Look(run.rc, &in, &size);
  if (*result != SZ_OK || size == 0) return false;
  run.rcLeft -= size;
  run.rcOffered = size;
  run.dec.bufs[BCJ2_STREAM_RC] = static_cast<const Byte*>(in);
  run.dec.lims[BCJ2_STREAM_RC] = static_cast<const Byte*>(in) + size;
  return true;
}

// Decodes into `buffer` up to `want` bytes; SZ_ERROR_DATA when a stream runs dry first.
SRes Decode(Bcj2Run& run, Byte* buffer, size_t want, size_t* made) {
  run.dec.dest = buffer;
  run.dec.destLim = buffer + want;
  SRes result = SZ_OK;
  for (;;) {
    const Byte* from = run.dec.dest;
    const int64_t start = StageNow();
    result = Bcj2Dec_Decode(&run.dec);
    AddStageTime(kStageBranch, start, static_cast<uint64_t>(run.dec.dest - from));
    if (result != SZ_OK || run.dec.dest == run.dec.destLim) break;
    const unsigned state = run.dec.state;
    bool fed = false;
    if (state == BCJ2_STREAM_RC) {
      fed = FeedRc(run, &result);
    } else if (state < BCJ2_NUM_STREAMS) {
      for (unsigned k = 0; k < 3; ++k)
        if (kStreamOfCoder[k] == state) fed = FeedCoder(run, k, &result);
    }
    if (result != SZ_OK) break;
    if (!fed) {
      result = SZ_ERROR_DATA;  // the output is not complete and the stream it needs has ended
      break;
    }
  }
  *made = static_cast<size_t>(run.dec.dest - buffer);
  return result;
}

// After the last output byte: every coder ended as it must with all of its output taken, and the
// range-coder stream was used up, as the whole-folder decoding requires.
SRes CheckEnd(Bcj2Run& run) {
  for (unsigned k = 0; k < 3; ++k) {
    LzmaRing& ring = run.rings[k];
    CLzmaDec& dic = ring.Dec();
    const unsigned stream = kStreamOfCoder[k];
    if (run.dec.bufs[stream] != run.dec.lims[stream] || ring.made != ring.unpackSize ||
        dic.dic + dic.dicPos != run.dec.bufs[stream])
      return SZ_ERROR_DATA;  // output nobody took
    while (!ring.finished) RINOK(StepLzmaRing(ring, 0))
  }
  if (run.dec.bufs[BCJ2_STREAM_RC] != run.dec.lims[BCJ2_STREAM_RC] || run.rcLeft != 0)
    return SZ_ERROR_DATA;
  return Bcj2Dec_IsMaybeFinished(&run.dec) ? SZ_OK : SZ_ERROR_DATA;
}

}  // namespace

SRes StreamBcj2(const StreamedFolder& plan, const ILookInStreamPtr streams[4], ISzAllocPtr alloc,
                FolderOutput& out) {
  const UInt64 call = plan.coders[1].unpackSize, jump = plan.coders[0].unpackSize;
  if ((call & 3) != 0 || (jump & 3) != 0 || plan.coders[2].unpackSize + call + jump != plan.unpackSize)
    return SZ_ERROR_DATA;
  for (unsigned k = 0; k < 3; ++k)
    if (plan.coders[k].method != 0x30101 && plan.coders[k].method != 0x21) return SZ_ERROR_UNSUPPORTED;

  Bcj2Run run;
  Byte* buffer = static_cast<Byte*>(ISzAlloc_Alloc(alloc, kBcj2OutputBuffer));
  SRes result = buffer ? SZ_OK : SZ_ERROR_MEM;
  unsigned opened = 0;  // rings that need closing
  for (unsigned k = 0; k < 3 && result == SZ_OK; ++k) {
    const StreamedCoder& coder = plan.coders[k];
    result = LookInStream_SeekTo(streams[k], coder.packStart);
    if (result != SZ_OK) break;
    result = OpenLzmaRing(run.rings[k], coder.method == 0x21, coder.props, coder.propsSize,
                          coder.ring, streams[k], coder.packSize, coder.unpackSize, alloc);
    opened = k + 1;
  }
  if (result == SZ_OK) result = LookInStream_SeekTo(streams[3], plan.rcStart);
  if (result == SZ_OK) {
    run.rc = streams[3];
    run.rcLeft = plan.rcSize;
    Bcj2Dec_Init(&run.dec);
    for (unsigned s = 0; s < BCJ2_NUM_STREAMS; ++s) run.dec.bufs[s] = run.dec.lims[s] = nullptr;
    for (unsigned k = 0; k < 3; ++k)
      run.dec.bufs[kStreamOfCoder[k]] = run.dec.lims[kStreamOfCoder[k]] = run.rings[k].Dec().dic;
    while (result == SZ_OK && out.produced < plan.unpackSize) {
      UInt64 want = out.ToCut(plan.unpackSize);
      if (want > kBcj2OutputBuffer) want = kBcj2OutputBuffer;
      size_t made = 0;
      result = Decode(run, buffer, static_cast<size_t>(want), &made);
      out.Hand(buffer, made);
    }
    if (result == SZ_OK) result = CheckEnd(run);
  }
  for (unsigned k = 0; k < opened; ++k) CloseLzmaRing(run.rings[k], alloc);
  ISzAlloc_Free(alloc, buffer);
  return result;
}
