// Decoding one 7z folder as a stream: a folder of one Copy, LZMA or LZMA2 coder, or the
// four-coder BCJ2 arrangement, is decoded through rings no larger than its coders' dictionaries
// (or their outputs, when those are smaller) and handed on in pieces as it comes, so no folder is
// ever held decoded as a whole. It succeeds where the decoder's own whole-folder decoding succeeds
// and fails where that fails.
#pragma once

#include <7z.h>

#include "payload/lzma2_cuts.h"
#include "payload/streamed_folder.h"

// True when folder `folder` of `db` is of a kind this decoder streams, and fills `out`.
bool FindStreamedFolder(const CSzArEx& db, UInt32 folder, StreamedFolder* out);

// Decodes the folder, reading coder k's packed stream through streams[k] and BCJ2's range-coder
// stream through streams[3] (all four over the same archive, each with a position of its own;
// a single-coder folder uses streams[0] only), and hands every byte to `pieces`. The result is
// SZ_OK or an error where the whole-folder decoding fails (also a wrong folder CRC); bytes
// handed on before an error are whatever the decoder made of them.
SRes StreamFolder(const CSzArEx& db, UInt32 folder, const StreamedFolder& plan,
                  const ILookInStreamPtr streams[4], ISzAllocPtr alloc, FolderPieces& pieces);

// Decodes one range of a single LZMA2 coder's stream (CutLzma2Stream) with a decoder of its own,
// reading through `stream`, and hands its bytes to `pieces`; *crc gets the range's CRC (a digest,
// as CombineCrc takes it). SZ_OK when the range decoded to exactly its size and ended where the
// walk said it ends.
SRes StreamLzma2Range(const StreamedCoder& coder, const Lzma2Range& range, ILookInStreamPtr stream,
                      ISzAllocPtr alloc, FolderPieces& pieces, UInt32* crc);
