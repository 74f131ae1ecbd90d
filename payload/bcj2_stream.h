// The BCJ2 arrangement streamed: the main, call and jump streams come out of their LZMA coders
// through rings, the range-coder stream straight from the archive, and the x86 branch decoder
// joins them into a small output buffer that is handed on piece by piece.
#pragma once

#include "payload/streamed_folder.h"

// The output buffer of one BCJ2 decoding.
constexpr size_t kBcj2OutputBuffer = 1u << 20;

SRes StreamBcj2(const StreamedFolder& plan, const ILookInStreamPtr streams[4], ISzAllocPtr alloc,
                FolderOutput& out);
