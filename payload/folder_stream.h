// Decoding one 7z folder of a single Copy, LZMA or LZMA2 coder as a stream: the output passes
// through a window no larger than the coder's dictionary (or the folder, when that is smaller)
// and is handed on in pieces as it comes, so no folder is ever held decoded as a whole. It
// succeeds and fails exactly where the decoder's own whole-folder decoding would.
#pragma once

#include <7z.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// What the decoder needs to know of a folder it can stream.
struct StreamedFolder {
  UInt32 method = 0;  // Copy, LZMA or LZMA2
  const Byte* props = nullptr;
  unsigned propsSize = 0;
  UInt64 packStart = 0;  // archive offset of its packed stream
  UInt64 packSize = 0;
  UInt64 unpackSize = 0;
  size_t window = 0;  // bytes of output held at once
};

// True when folder `folder` of `db` is one coder of those three, and fills `out`.
bool FindStreamedFolder(const CSzArEx& db, UInt32 folder, StreamedFolder* out);

// Receives the folder's bytes in order. A piece never runs past a cut, so each piece belongs to
// one file when the cuts are the files' ends within the folder.
struct FolderPieces {
  std::vector<UInt64> cuts;  // ascending offsets within the folder
  void* context = nullptr;
  void (*take)(void* context, const Byte* data, size_t size) = nullptr;
};

// Decodes the folder from `stream`, handing every byte to `pieces`; the result is the decoder's:
// SZ_OK, or the error with which the whole-folder decoding would have ended (also a wrong folder
// CRC). Bytes handed on before an error are whatever the decoder made of them.
SRes StreamFolder(const CSzArEx& db, UInt32 folder, const StreamedFolder& plan,
                  ILookInStreamPtr stream, ISzAllocPtr alloc, FolderPieces& pieces);
