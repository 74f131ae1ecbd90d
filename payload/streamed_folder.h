// What a streamed folder consists of, and where its decoded bytes go.
#pragma once

#include <7zTypes.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// One LZMA, LZMA2 or Copy coder of a folder: its packed stream and its output.
struct StreamedCoder {
  UInt32 method = 0;
  const Byte* props = nullptr;
  unsigned propsSize = 0;
  UInt64 packStart = 0;  // archive offset of its packed stream
  UInt64 packSize = 0;
  UInt64 unpackSize = 0;
  size_t ring = 0;  // bytes of its output held at once (0 for Copy)
};

// What the decoder needs to know of a folder it can stream.
struct StreamedFolder {
  bool bcj2 = false;
  // The one coder, or for BCJ2 the three coders in the decoder's order (their outputs are the
  // jump, call and main streams), each read through a stream of its own.
  StreamedCoder coders[3];
  UInt64 rcStart = 0, rcSize = 0;  // BCJ2's range-coder stream, stored as it is
  UInt64 unpackSize = 0;
  size_t window = 0;  // bytes of output held at once, all rings and buffers together
};

// Receives the folder's bytes in order. A piece never runs past a cut, so each piece belongs to
// one file when the cuts are the files' ends within the folder.
struct FolderPieces {
  std::vector<UInt64> cuts;  // ascending offsets within the folder
  void* context = nullptr;
  void (*take)(void* context, const Byte* data, size_t size) = nullptr;
};

// The bytes handed on so far, and where the next piece must end.
struct FolderOutput {
  FolderPieces& pieces;
  size_t nextCut = 0;
  UInt64 produced = 0;
  bool folderCrc = false;  // the archive stores one for the folder, so it is computed
  UInt32 crc = 0;

  // Bytes from `produced` to the next cut, or to `end` when no cut comes first.
  UInt64 ToCut(UInt64 end);
  void Hand(const Byte* data, size_t size);
};
