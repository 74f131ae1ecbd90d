// Per-file extraction from an opened 7z archive that keeps the last decoded folder, so the files
// of a solid folder are cut out of one decoding.
#pragma once

#include <7z.h>

#include <cstddef>

struct FolderCache {
  UInt32 folder = static_cast<UInt32>(-1);  // none held
  Byte* buffer = nullptr;
  size_t size = 0;
};

// The bytes of file `index` of `db` in *data / *length, decoding its folder into `cache` when
// another one is held. SZ_OK, or the reason the file cannot be used: allocation, decoding, a range
// past the buffer (SZ_ERROR_FAIL) or a CRC mismatch (SZ_ERROR_CRC). After a failed decoding the
// folder stays cached with what its buffer holds and is not decoded again for its other files.
SRes ExtractCachedFile(const CSzArEx& db, ILookInStreamPtr stream, UInt32 index, FolderCache& cache,
                       ISzAllocPtr alloc, const Byte** data, size_t* length);

void ReleaseFolderCache(FolderCache& cache, ISzAllocPtr alloc);
