// Writing the files of one archive folder into the target, on whichever worker decodes it. A
// folder that can be streamed (folder_stream.h) has its files written piece by piece as the
// decoder makes them; any other is decoded whole first (FolderCache). Either way a file stays only when its bytes
// are complete and match its stored CRC, and when the folder's decoding fails the first of its
// files, the one whose extraction would have decoded it, is not kept either.
#pragma once

#include <7z.h>

#include <string>
#include <vector>

#include "payload/entry_output.h"
#include "payload/folder_cache.h"
#include "payload/folder_stream.h"

// The entries of one folder, in archive order.
struct FolderEntries {
  UInt32 folder = 0;
  std::vector<UInt32> files;
};

// `streams` as StreamFolder takes them.
void WriteStreamedFolder(const CSzArEx& db, const FolderEntries& entries, const StreamedFolder& plan,
                         const ILookInStreamPtr streams[4], const std::wstring& targetDir,
                         UnpackTally& tally);

// Through `cache`, which the caller releases.
void WriteDecodedFolder(const CSzArEx& db, const FolderEntries& entries, ILookInStreamPtr stream,
                        FolderCache& cache, const std::wstring& targetDir, UnpackTally& tally);
