// Where an LZMA2 stream can be cut into ranges that decode on their own. A chunk that resets the
// dictionary (an uncompressed chunk with a reset, or an LZMA chunk that resets everything) needs
// nothing before it, so the stream can be cut before it and the parts decoded side by side.
#pragma once

#include <7zTypes.h>

#include <cstddef>
#include <vector>

// One range of the stream: packed bytes from `packOffset` of the coder's stream, decoding to the
// `unpackSize` bytes from `unpackOffset` of its output.
struct Lzma2Range {
  UInt64 packOffset = 0, packSize = 0;
  UInt64 unpackOffset = 0, unpackSize = 0;
  UInt64 lzmaBytes = 0;  // of `unpackSize`, what LZMA chunks decode to (the rest is stored)
  bool endMark = false;  // it ends with the stream's end mark (the last range)
};

// Reads `size` bytes at `offset` of the packed stream; false when they cannot be had.
using PackedReader = bool (*)(void* context, UInt64 offset, Byte* out, size_t size);

// Walks the chunk headers of a stream of `packSize` bytes that decodes to `unpackSize` and cuts
// it before chunks that reset the dictionary, each range at least `minRange` unpacked bytes
// (the last may be shorter). True when that makes two ranges or more. A stream the decoder would
// refuse (a chunk past the end, an unknown control byte, a chunk needing a reset it lacks, sizes
// that do not add up, no end mark at the end) or a failed read is not cut at all: the decoder
// then meets it whole and fails where it always did.
bool CutLzma2Stream(UInt64 packSize, UInt64 unpackSize, UInt64 minRange, PackedReader read,
                    void* context, std::vector<Lzma2Range>* ranges);

// Whether a stream that decodes to `unpackSize` bytes, `lzmaBytes` of them from LZMA chunks, is
// worth cutting: its ranges pay where decoding costs more than writing. Stored chunks (what the
// encoder writes for bytes that do not compress: media, archives) decode at the speed of a copy,
// and ranges of mostly stored chunks only contend for the writes of one file; LZMA chunks decode
// slowest where they hardly compress (float weights). So a stream is cut when LZMA chunks make
// half of it or more, whatever its overall ratio.
bool WorthCutting(UInt64 lzmaBytes, UInt64 unpackSize);
