// Which folders an unpacking decodes, how, in what order, and on how many workers.
#pragma once

#include <7z.h>

#include <cstdint>
#include <vector>

#include "payload/folder_files.h"
#include "payload/folder_stream.h"

struct FolderJob {
  FolderEntries entries;
  bool streamed = false;
  StreamedFolder plan;  // when streamed
  uint64_t memory = 0;  // what decoding it holds at most
};

// The folders that hold files, with their files in archive order, largest first so that the
// longest decodings start early. Files without data (no folder) go to `emptyFiles`; entries with
// a folder number past the folder tables are left out, as files that cannot be extracted.
std::vector<FolderJob> PlanFolders(const CSzArEx& db, std::vector<UInt32>* emptyFiles);

// Workers for `folders` folders: one per logical processor, no more than there are folders and
// no more than the budget holds of the largest need; always at least the calling thread.
unsigned WorkerCount(unsigned processors, size_t folders, uint64_t largestNeed, uint64_t budget);

// The logical processors this process may run on (its affinity), at least 1.
unsigned UsableProcessors();

// Memory the workers of one unpacking may hold together: half of the physical memory available
// now, at most kDecodeBudgetCap.
constexpr uint64_t kDecodeBudgetCap = 512ull << 20;
uint64_t DecodeBudget();
