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
  uint64_t cost = 0;    // DecodeCost of the folder
};

// What decoding `packSize` bytes to `unpackSize` costs, in bytes copied. A stream that packs to
// no less than 63/64 of its size is taken for stored chunks, which cost little more than their
// decryption and writing; any other is LZMA, which took about 19 times as long per packed byte
// on the benchmark release (16 MB of packed input a second against 300 MB stored).
uint64_t DecodeCost(uint64_t packSize, uint64_t unpackSize);

// The packed bytes of all the folder's streams.
uint64_t FolderPackSize(const CSzAr& ar, UInt32 folder);

// The folders that hold files, with their files in archive order, the costliest first so that
// the longest decodings start early (DecodeCost: a stored file decodes in a fraction of the time
// of a compressed one of the same size). Files without data (no folder) go to `emptyFiles`;
// entries with a folder number past the folder tables are left out, as files that cannot be
// extracted.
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
