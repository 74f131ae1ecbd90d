/*
 * Decodes a folder in two steps: FindStreamedFolder checks that its coders can be streamed and
 * records where their packed streams lie, then StreamFolder follows that plan. Copy data goes
 * straight from the input to FolderOutput, LZMA and LZMA2 pass through a ring that doubles as the
 * dictionary, and four-coder folders go to StreamBcj2. Bytes are handed on before the folder's CRC
 * is known, so the receiver must be able to take files back when an error follows.
 */
#include "payload/folder_stream.h"

#include <7zCrc.h>

#include "payload/bcj2_stream.h"
#include "payload/lzma_ring.h"

namespace {

constexpr UInt32 kCopy = 0, kLzma = 0x30101, kLzma2 = 0x21, kBcj2 = 0x303011B;
constexpr size_t kLookahead = 1u << 18;

// Hands on the stream's own look-ahead bytes without copying them, so Skip must come after Hand. A
// look that yields nothing before the size is reached means the archive ends too early.
SRes StreamCopy(const StreamedCoder& coder, ILookInStreamPtr stream, FolderOutput& out) {
  if (coder.packSize != coder.unpackSize) return SZ_ERROR_DATA;
  while (out.produced < coder.unpackSize) {
    const void* in = nullptr;
    UInt64 want = out.ToCut(coder.unpackSize);
    size_t size = want < kLookahead ? static_cast<size_t>(want) : kLookahead;
    RINOK(ILookInStream_Look(stream, &in, &size))
    if (size == 0) return SZ_ERROR_INPUT_EOF;
    out.Hand(static_cast<const Byte*>(in), size);
    RINOK(ILookInStream_Skip(stream, size))
  }
  return SZ_OK;
}

// Each step stops at the next cut or at the ring's end, where the bytes made since the last
// piece are handed on.
SRes StreamLzma(LzmaRing& ring, FolderOutput& out) {
  CLzmaDec& dec = ring.Dec();
  size_t pieceStart = 0;
  while (!ring.finished) {
    // The ring is full but more output is due, so writing starts over at the front. Nothing is
    // lost: the step that filled the ring handed its bytes on. Once all output is made the
    // position stays at the end, and the steps left until `finished` have no room to write.
    if (dec.dicPos == dec.dicBufSize && ring.made < ring.unpackSize) {
      dec.dicPos = 0;
      pieceStart = 0;
    }
    const UInt64 pending = dec.dicPos - pieceStart;
    const UInt64 room = dec.dicBufSize - dec.dicPos;
    // Pending bytes are made but not yet handed on, so `out` does not know of them. If it reports
    // 1000 bytes to the cut and 300 are pending, the step may make 700, or 200 if the ring has
    // only that much room.
    const UInt64 toCut = out.ToCut(ring.unpackSize) - pending;
    const SRes result = StepLzmaRing(ring, room < toCut ? room : toCut);
    // What a failing step made still goes on: the whole-folder decoding would have left it in
    // its buffer, and the files it completes are judged by their CRCs.
    const bool atCut = out.nextCut < out.pieces.cuts.size() && ring.made == out.pieces.cuts[out.nextCut];
    // A step that stops for any other reason hands nothing on; its bytes stay pending and join the
    // next piece.
    if (result != SZ_OK || ring.finished || dec.dicPos == dec.dicBufSize ||
        ring.made == ring.unpackSize || atCut) {
      out.Hand(dec.dic + pieceStart, dec.dicPos - pieceStart);
      pieceStart = dec.dicPos;
    }
    if (result != SZ_OK) return result;
  }
  return SZ_OK;
}

bool CoderOf(const CSzArEx& db, UInt32 folder, const CSzFolder& f, UInt32 k, UInt32 packIndex,
             StreamedCoder* out) {
  const CSzAr& ar = db.db;
  const CSzCoderInfo& info = f.Coders[k];
  if (info.NumStreams != 1) return false;
  const UInt32 method = info.MethodID;
  if (method != kCopy && method != kLzma && method != kLzma2) return false;
  out->method = method;
  // Points into the archive's own tables, so a plan must not be used after `db` is freed.
  out->props = ar.CodersData + ar.FoCodersOffsets[folder] + info.PropsOffset;
  out->propsSize = info.PropsSize;
  const UInt32 pack = ar.FoStartPackStreamIndex[folder] + packIndex;
  out->packStart = db.dataPos + ar.PackPositions[pack];
  out->packSize = ar.PackPositions[pack + 1] - ar.PackPositions[pack];
  out->unpackSize = ar.CoderUnpackSizes[ar.FoToCoderUnpackSizes[folder] + k];
  out->ring = 0;
  // Copy needs no ring, so 0 is valid for it; for the other methods a ring size of 0 means the
  // folder cannot be streamed.
  if (method == kCopy) return true;
  // The jump and call streams are read four bytes at a time; a ring that is a multiple of four
  // never splits one.
  out->ring = LzmaRingSize(method == kLzma2, out->props, out->propsSize, out->unpackSize, 4);
  return out->ring != 0;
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

  // Filled locally, so *out stays untouched when a later check refuses the folder.
  StreamedFolder plan;
  plan.unpackSize = SzAr_GetFolderUnpackSize(&ar, folder);
  if (f.NumCoders == 1) {
    if (f.NumPackStreams != 1 || f.PackStreams[0] != 0 || f.NumBonds != 0 ||
        !CoderOf(db, folder, f, 0, 0, &plan.coders[0]))
      return false;
    plan.window = plan.coders[0].ring;
  } else if (f.NumCoders == 4) {
    // The one arrangement the decoder accepts: three coders feeding BCJ2 through these bonds.
    if (f.Coders[3].MethodID != kBcj2 || f.Coders[3].NumStreams != 4 || f.NumPackStreams != 4 ||
        f.PackStreams[0] != 2 || f.PackStreams[1] != 6 || f.PackStreams[2] != 1 ||
        f.PackStreams[3] != 0 || f.NumBonds != 3 || f.Bonds[0].InIndex != 5 ||
        f.Bonds[0].OutIndex != 0 || f.Bonds[1].InIndex != 4 || f.Bonds[1].OutIndex != 1 ||
        f.Bonds[2].InIndex != 3 || f.Bonds[2].OutIndex != 2)
      return false;
    // Follows from the checks above. Inputs 0 to 2 belong to coders 0 to 2, and 3 to 6 to BCJ2.
    // Packed stream 3 feeds input 0, stream 2 input 1 and stream 0 input 2, while stream 1 goes
    // directly to input 6 and is the range-coder stream read below.
    const UInt32 packOf[3] = {3, 2, 0};
    for (UInt32 k = 0; k < 3; ++k)
      if (!CoderOf(db, folder, f, k, packOf[k], &plan.coders[k])) return false;
    const UInt32 rc = ar.FoStartPackStreamIndex[folder] + 1;
    plan.rcStart = db.dataPos + ar.PackPositions[rc];
    plan.rcSize = ar.PackPositions[rc + 1] - ar.PackPositions[rc];
    plan.bcj2 = true;
    plan.window = plan.coders[0].ring + plan.coders[1].ring + plan.coders[2].ring + kBcj2OutputBuffer;
  } else {
    return false;
  }
  *out = plan;
  return true;
}

SRes StreamFolder(const CSzArEx& db, UInt32 folder, const StreamedFolder& plan,
                  const ILookInStreamPtr streams[4], ISzAllocPtr alloc, FolderPieces& pieces) {
  FolderOutput out{pieces};
  out.folderCrc = SzBitWithVals_Check(&db.db.FolderCRCs, folder);
  out.crc = CRC_INIT_VAL;
  SRes result = SZ_OK;
  const StreamedCoder& coder = plan.coders[0];
  if (plan.bcj2) {
    result = StreamBcj2(plan, streams, alloc, out);
  } else if (coder.method == kCopy) {
    RINOK(LookInStream_SeekTo(streams[0], coder.packStart))
    result = StreamCopy(coder, streams[0], out);
  } else {
    RINOK(LookInStream_SeekTo(streams[0], coder.packStart))
    LzmaRing ring;
    result = OpenLzmaRing(ring, coder.method == kLzma2, coder.props, coder.propsSize, coder.ring,
                          streams[0], coder.packSize, coder.unpackSize, alloc);
    if (result == SZ_OK) result = StreamLzma(ring, out);
    CloseLzmaRing(ring, alloc);
  }
  // Compared only after a successful decoding, so an earlier error keeps its own code.
  if (result == SZ_OK && out.folderCrc &&
      CRC_GET_DIGEST(out.crc) != db.db.FolderCRCs.Vals[folder])
    result = SZ_ERROR_CRC;
  return result;
}

// The early returns leave *crc at 0. After that it is the digest of what was handed on, even when
// decoding failed, so the result must be checked before the digest is used.
SRes StreamLzma2Range(const StreamedCoder& coder, const Lzma2Range& range, ILookInStreamPtr stream,
                      ISzAllocPtr alloc, FolderPieces& pieces, UInt32* crc) {
  FolderOutput out{pieces};
  out.folderCrc = true;
  out.crc = CRC_INIT_VAL;
  *crc = 0;
  const size_t size = LzmaRingSize(true, coder.props, coder.propsSize, range.unpackSize);
  if (coder.method != kLzma2 || size == 0) return SZ_ERROR_UNSUPPORTED;
  RINOK(LookInStream_SeekTo(stream, coder.packStart + range.packOffset))
  LzmaRing ring;
  SRes result = OpenLzmaRing(ring, true, coder.props, coder.propsSize, size, stream, range.packSize,
                             range.unpackSize, alloc);
  // Set after the ring is opened and before StreamLzma takes its first step.
  ring.markAfterInput = !range.endMark;
  if (result == SZ_OK) result = StreamLzma(ring, out);
  CloseLzmaRing(ring, alloc);
  *crc = CRC_GET_DIGEST(out.crc);
  return result;
}
