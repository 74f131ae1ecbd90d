/*
 * Finds cut points in a packed LZMA2 stream from its chunk headers alone, hopping by each chunk's
 * packed length without decoding. Running totals of packed and unpacked bytes become the bounds of
 * the ranges.
 */
#include "payload/lzma2_cuts.h"

namespace {

// What the next LZMA chunk must reset at least, as the decoder tracks it.
constexpr unsigned kResetAll = 0xE0, kResetProps = 0xC0;

void Close(Lzma2Range& range, UInt64 packEnd, UInt64 unpackEnd) {
  range.packSize = packEnd - range.packOffset;
  range.unpackSize = unpackEnd - range.unpackOffset;
}

}  // namespace

bool CutLzma2Stream(UInt64 packSize, UInt64 unpackSize, UInt64 minRange, PackedReader read,
                    void* context, std::vector<Lzma2Range>* ranges) {
  ranges->clear();
  std::vector<Lzma2Range> cut(1);
  UInt64 at = 0, made = 0;
  // Lowest control byte an LZMA chunk may have now; a stored chunk with a reset lowers it to
  // kResetProps, an LZMA chunk to 0.
  unsigned needed = kResetAll;
  for (;;) {
    if (at >= packSize) return false;
    Byte h[6];
    const size_t got = packSize - at < sizeof(h) ? static_cast<size_t>(packSize - at) : sizeof(h);
    if (!read(context, at, h, got)) return false;
    const unsigned control = h[0];
    if (control == 0) {
      if (at + 1 != packSize || made != unpackSize) return false;
      Close(cut.back(), packSize, made);
      cut.back().endMark = true;
      break;
    }
    const bool reset = control == 1 || control >= kResetAll;
    // A reset that comes too early is passed over, and its chunk joins the current range.
    if (reset && at > 0 && made - cut.back().unpackOffset >= minRange) {
      Close(cut.back(), at, made);
      cut.push_back(Lzma2Range{at, 0, made, 0, false});
    }
    UInt64 unpack = 0, length = 0;
    if (control <= 2) {
      if (got < 3 || (control == 2 && needed == kResetAll)) return false;
      if (control == 1) needed = kResetProps;
      // Sizes are stored less one: bytes 0x0F 0xFF mean 4096 unpacked bytes and a chunk of 4099.
      unpack = ((static_cast<UInt64>(h[1]) << 8) | h[2]) + 1;
      length = 3 + unpack;
    } else if (control >= 0x80) {
      const size_t header = control >= kResetProps ? 6 : 5;
      if (got < header || control < needed) return false;
      needed = 0;
      unpack = ((static_cast<UInt64>(control & 0x1F) << 16) | (h[1] << 8) | h[2]) + 1;
      length = header + ((static_cast<UInt64>(h[3]) << 8) | h[4]) + 1;
      cut.back().lzmaBytes += unpack;
    } else {
      return false;
    }
    made += unpack;
    at += length;
    if (made > unpackSize) return false;
  }
  // `ranges` was emptied at the start and stays so on failure.
  if (cut.size() < 2) return false;
  ranges->swap(cut);
  return true;
}

bool WorthCutting(UInt64 lzmaBytes, UInt64 unpackSize) {
  // Compares without doubling, which could overflow: 60 of 100 passes as 60 >= 40.
  return lzmaBytes > 0 && lzmaBytes <= unpackSize && lzmaBytes >= unpackSize - lzmaBytes;
}
