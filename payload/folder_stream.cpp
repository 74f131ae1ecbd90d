#include "payload/folder_stream.h"

#include <7zCrc.h>
#include <Lzma2Dec.h>
#include <LzmaDec.h>

namespace {

constexpr UInt32 kCopy = 0, kLzma = 0x30101, kLzma2 = 0x21;
constexpr size_t kLookahead = 1u << 18;  // what the decoder's own loops ask for

// Output of the running decoding: where the next piece must end, and the folder CRC.
struct Output {
  FolderPieces& pieces;
  size_t nextCut = 0;
  UInt64 produced = 0;
  UInt32 crc = CRC_INIT_VAL;

  UInt64 ToCut(UInt64 end) {
    while (nextCut < pieces.cuts.size() && pieces.cuts[nextCut] <= produced) ++nextCut;
    UInt64 cut = nextCut < pieces.cuts.size() && pieces.cuts[nextCut] < end ? pieces.cuts[nextCut] : end;
    return cut - produced;
  }
  void Hand(const Byte* data, size_t size) {
    if (size == 0) return;
    crc = CrcUpdate(crc, data, size);
    produced += size;
    pieces.take(pieces.context, data, size);
  }
};

UInt64 DictionarySize(const StreamedFolder& plan) {
  if (plan.method == kLzma2) {
    if (plan.propsSize != 1 || plan.props[0] > 40) return 0;
    const Byte p = plan.props[0];
    return p == 40 ? 0xFFFFFFFFull : static_cast<UInt64>((2u | (p & 1u)) << (p / 2 + 11));
  }
  CLzmaProps props;
  if (LzmaProps_Decode(&props, plan.props, plan.propsSize) != SZ_OK) return 0;
  return props.dicSize;
}

SRes StreamCopy(const StreamedFolder& plan, ILookInStreamPtr stream, Output& out) {
  if (plan.packSize != plan.unpackSize) return SZ_ERROR_DATA;
  while (out.produced < plan.unpackSize) {
    const void* in = nullptr;
    UInt64 want = out.ToCut(plan.unpackSize);
    size_t size = want < kLookahead ? static_cast<size_t>(want) : kLookahead;
    RINOK(ILookInStream_Look(stream, &in, &size))
    if (size == 0) return SZ_ERROR_INPUT_EOF;
    out.Hand(static_cast<const Byte*>(in), size);
    RINOK(ILookInStream_Skip(stream, size))
  }
  return SZ_OK;
}

// One step of either decoder, to the dictionary position `limit`.
SRes DecodeStep(bool lzma2, void* state, SizeT limit, const Byte* in, SizeT* inSize,
                ELzmaFinishMode finish, ELzmaStatus* status) {
  if (lzma2)
    return Lzma2Dec_DecodeToDic(static_cast<CLzma2Dec*>(state), limit, in, inSize, finish, status);
  return LzmaDec_DecodeToDic(static_cast<CLzmaDec*>(state), limit, in, inSize, finish, status);
}

// The loop of the decoder's whole-folder decoding, with the dictionary as a ring: each step
// stops at the next cut or at the ring's end, where the bytes made since the last piece are
// handed on. The end conditions are the whole-folder decoding's.
SRes StreamLzma(const StreamedFolder& plan, ILookInStreamPtr stream, CLzmaDec& dec, void* state,
                bool lzma2, Output& out) {
  UInt64 inLeft = plan.packSize;
  size_t pieceStart = 0;
  for (;;) {
    if (dec.dicPos == dec.dicBufSize && out.produced < plan.unpackSize) {
      dec.dicPos = 0;
      pieceStart = 0;
    }
    const UInt64 outLeft = plan.unpackSize - out.produced - (dec.dicPos - pieceStart);
    const UInt64 pending = dec.dicPos - pieceStart;
    // Bytes this step may make: up to the next cut, the ring's end and the folder's end.
    UInt64 room = dec.dicBufSize - dec.dicPos;
    UInt64 toCut = out.ToCut(plan.unpackSize) - pending;
    UInt64 step = room < toCut ? room : toCut;
    const bool last = step == outLeft;

    const void* in = nullptr;
    size_t lookahead = inLeft < kLookahead ? static_cast<size_t>(inLeft) : kLookahead;
    RINOK(ILookInStream_Look(stream, &in, &lookahead))
    SizeT inProcessed = lookahead;
    const SizeT before = dec.dicPos;
    ELzmaStatus status;
    SRes result = DecodeStep(lzma2, state, dec.dicPos + static_cast<SizeT>(step),
                             static_cast<const Byte*>(in), &inProcessed,
                             last ? LZMA_FINISH_END : LZMA_FINISH_ANY, &status);
    inLeft -= inProcessed;

    // What a failing step made still goes on: the whole-folder decoding would have left it in
    // its buffer, and the files it completes are judged by their CRCs.
    const UInt64 made = out.produced + (dec.dicPos - pieceStart);
    if (result != SZ_OK || dec.dicPos == dec.dicBufSize || made == plan.unpackSize ||
        (out.nextCut < out.pieces.cuts.size() && made == out.pieces.cuts[out.nextCut])) {
      out.Hand(dec.dic + pieceStart, dec.dicPos - pieceStart);
      pieceStart = dec.dicPos;
    }
    if (result != SZ_OK) return result;

    if (status == LZMA_STATUS_FINISHED_WITH_MARK) {
      out.Hand(dec.dic + pieceStart, dec.dicPos - pieceStart);
      return made != plan.unpackSize || inLeft != 0 ? SZ_ERROR_DATA : SZ_OK;
    }
    if (!lzma2 && made == plan.unpackSize && inLeft == 0 &&
        status == LZMA_STATUS_MAYBE_FINISHED_WITHOUT_MARK)
      return SZ_OK;
    if (inProcessed == 0 && before == dec.dicPos) return SZ_ERROR_DATA;
    RINOK(ILookInStream_Skip(stream, inProcessed))
  }
}

}  // namespace

bool FindStreamedFolder(const CSzArEx& db, UInt32 folder, StreamedFolder* out) {
  const CSzAr& ar = db.db;
  CSzData sd;
  sd.Data = ar.CodersData + ar.FoCodersOffsets[folder];
  sd.Size = ar.FoCodersOffsets[folder + 1] - ar.FoCodersOffsets[folder];
  CSzFolder f;
  if (SzGetNextFolderItem(&f, &sd) != SZ_OK || sd.Size != 0 ||
      f.UnpackStream != ar.FoToMainUnpackSizeIndex[folder])
    return false;
  if (f.NumCoders != 1 || f.NumPackStreams != 1 || f.PackStreams[0] != 0 || f.NumBonds != 0 ||
      f.Coders[0].NumStreams != 1)
    return false;
  const UInt32 method = f.Coders[0].MethodID;
  if (method != kCopy && method != kLzma && method != kLzma2) return false;

  StreamedFolder plan;
  plan.method = method;
  plan.props = ar.CodersData + ar.FoCodersOffsets[folder] + f.Coders[0].PropsOffset;
  plan.propsSize = f.Coders[0].PropsSize;
  const UInt32 pack = ar.FoStartPackStreamIndex[folder];
  plan.packStart = db.dataPos + ar.PackPositions[pack];
  plan.packSize = ar.PackPositions[pack + 1] - ar.PackPositions[pack];
  plan.unpackSize = SzAr_GetFolderUnpackSize(&ar, folder);
  if (method == kCopy) {
    plan.window = 0;  // pieces come straight from the input stream
  } else {
    const UInt64 dictionary = DictionarySize(plan);
    if (dictionary == 0) return false;  // left to the whole-folder decoding to refuse
    // A ring smaller than the dictionary is only sound when it never turns: the whole folder.
    const UInt64 window = plan.unpackSize <= dictionary ? plan.unpackSize : dictionary;
    plan.window = static_cast<size_t>(window == 0 ? 1 : window);
    if (plan.window != (window == 0 ? 1 : window)) return false;
  }
  *out = plan;
  return true;
}

SRes StreamFolder(const CSzArEx& db, UInt32 folder, const StreamedFolder& plan,
                  ILookInStreamPtr stream, ISzAllocPtr alloc, FolderPieces& pieces) {
  Output out{pieces};
  RINOK(LookInStream_SeekTo(stream, plan.packStart))
  SRes result = SZ_OK;
  if (plan.method == kCopy) {
    result = StreamCopy(plan, stream, out);
  } else {
    Byte* ring = static_cast<Byte*>(ISzAlloc_Alloc(alloc, plan.window));
    if (!ring) return SZ_ERROR_MEM;
    if (plan.method == kLzma2) {
      CLzma2Dec state;
      Lzma2Dec_CONSTRUCT(&state)
      result = Lzma2Dec_AllocateProbs(&state, plan.props[0], alloc);
      if (result == SZ_OK) {
        state.decoder.dic = ring;
        state.decoder.dicBufSize = plan.window;
        Lzma2Dec_Init(&state);
        result = StreamLzma(plan, stream, state.decoder, &state, true, out);
        Lzma2Dec_FreeProbs(&state, alloc);
      }
    } else {
      CLzmaDec state;
      LzmaDec_CONSTRUCT(&state)
      result = LzmaDec_AllocateProbs(&state, plan.props, plan.propsSize, alloc);
      if (result == SZ_OK) {
        state.dic = ring;
        state.dicBufSize = plan.window;
        LzmaDec_Init(&state);
        result = StreamLzma(plan, stream, state, &state, false, out);
        LzmaDec_FreeProbs(&state, alloc);
      }
    }
    ISzAlloc_Free(alloc, ring);
  }
  if (result == SZ_OK && SzBitWithVals_Check(&db.db.FolderCRCs, folder) &&
      CRC_GET_DIGEST(out.crc) != db.db.FolderCRCs.Vals[folder])
    result = SZ_ERROR_CRC;
  return result;
}
