/*
 * Cuts single files out of a decoded folder, decoding only when the cache does not hold that
 * folder. The pointer handed out lies inside the cache's buffer, so it is valid only until the
 * cache is released or takes another folder.
 */
#include "payload/folder_cache.h"

#include <7zCrc.h>

void ReleaseFolderCache(FolderCache& cache, ISzAllocPtr alloc) {
  ISzAlloc_Free(alloc, cache.buffer);
  cache.buffer = nullptr;
  cache.size = 0;
}

SRes ExtractCachedFile(const CSzArEx& db, ILookInStreamPtr stream, UInt32 index, FolderCache& cache,
                       ISzAllocPtr alloc, const Byte** data, size_t* length) {
  const UInt32 folder = db.FileToFolder[index];
  *data = nullptr;
  *length = 0;

  if (folder == static_cast<UInt32>(-1)) {  // no data: an empty file
    ReleaseFolderCache(cache, alloc);
    cache.folder = folder;
    return SZ_OK;
  }
  // The folder tables below are indexed by this number; the map comes from the archive.
  if (folder >= db.db.NumFolders) return SZ_ERROR_ARCHIVE;

  SRes result = SZ_OK;
  // A null buffer also forces a decoding, since ReleaseFolderCache leaves `folder` as it was.
  // After a failed decoding the buffer stays, so the folder's next file skips this block and is
  // judged by its range and CRC.
  if (!cache.buffer || cache.folder != folder) {
    const size_t unpackSize = static_cast<size_t>(SzAr_GetFolderUnpackSize(&db.db, folder));
    cache.folder = folder;
    ReleaseFolderCache(cache, alloc);
    cache.size = unpackSize;
    if (unpackSize != 0) {
      cache.buffer = static_cast<Byte*>(ISzAlloc_Alloc(alloc, unpackSize));
      if (!cache.buffer) result = SZ_ERROR_MEM;
    }
    if (result == SZ_OK)
      result = SzAr_DecodeFolder(&db.db, folder, stream, db.dataPos, cache.buffer, unpackSize, alloc);
  }
  if (result != SZ_OK) return result;

  const UInt64 folderStart = db.UnpackPositions[db.FolderToFile[folder]];
  const UInt64 offset = db.UnpackPositions[index] - folderStart;
  const UInt64 size = db.UnpackPositions[index + 1] - db.UnpackPositions[index];
  // Subtracting avoids an overflowing sum: with 100 bytes held and offset 90, a size of 20 exceeds
  // the 10 left.
  if (offset > cache.size || size > cache.size - offset) return SZ_ERROR_FAIL;
  const Byte* bytes = cache.buffer + offset;
  if (SzBitWithVals_Check(&db.CRCs, index) && CrcCalc(bytes, static_cast<size_t>(size)) != db.CRCs.Vals[index])
    return SZ_ERROR_CRC;
  *data = bytes;
  *length = static_cast<size_t>(size);
  return SZ_OK;
}
