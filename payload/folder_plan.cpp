/*
 * Turns the archive's file table into one decoding job per folder, and works out how many workers
 * can run them at once. PlanFolders gives each job its files, its way of decoding, its memory need
 * and its cost. WorkerCount then weighs the largest need against the memory budget, so a need set
 * too low here lets too many workers run together.
 */
#include "payload/folder_plan.h"

#include <windows.h>

#include <algorithm>

namespace {

// Probabilities, the look-ahead and the decoder's own state, beside the buffers counted apart.
constexpr uint64_t kCoderState = 1ull << 20;

constexpr uint64_t kLzmaCostPerByte = 19;

// A whole decoding holds the folder's output and every intermediate stream at once.
uint64_t WholeDecodingMemory(const CSzAr& ar, UInt32 folder) {
  uint64_t bytes = kCoderState + FolderPackSize(ar, folder);
  for (UInt32 c = ar.FoToCoderUnpackSizes[folder]; c < ar.FoToCoderUnpackSizes[folder + 1]; ++c)
    bytes += ar.CoderUnpackSizes[c];
  return bytes;
}

}  // namespace

uint64_t DecodeCost(uint64_t packSize, uint64_t unpackSize) {
  // For 6400 unpacked bytes the limit is 6300: 6300 packed bytes cost 6300, but 6299 cost 119681.
  // The product is capped at UINT64_MAX instead of wrapping to a small cost.
  if (packSize >= unpackSize - unpackSize / 64) return packSize;
  return packSize > UINT64_MAX / kLzmaCostPerByte ? UINT64_MAX : packSize * kLzmaCostPerByte;
}

uint64_t FolderPackSize(const CSzAr& ar, UInt32 folder) {
  uint64_t bytes = 0;
  for (UInt32 s = ar.FoStartPackStreamIndex[folder]; s < ar.FoStartPackStreamIndex[folder + 1]; ++s)
    bytes += ar.PackPositions[s + 1] - ar.PackPositions[s];
  return bytes;
}

std::vector<FolderJob> PlanFolders(const CSzArEx& db, std::vector<UInt32>* emptyFiles) {
  std::vector<FolderJob> jobs(db.db.NumFolders);
  for (UInt32 f = 0; f < db.db.NumFolders; ++f) jobs[f].entries.folder = f;
  for (UInt32 i = 0; i < db.NumFiles; ++i) {
    if (SzArEx_IsDir(&db, i)) continue;  // folders come from the file paths
    const UInt32 folder = db.FileToFolder[i];
    if (folder == static_cast<UInt32>(-1))
      emptyFiles->push_back(i);
    else if (folder < db.db.NumFolders)  // the map comes from the archive
      jobs[folder].entries.files.push_back(i);
  }
  // Until here a job's position is its folder number, which the loop above relies on; afterwards
  // only entries.folder tells it.
  jobs.erase(std::remove_if(jobs.begin(), jobs.end(),
                            [](const FolderJob& job) { return job.entries.files.empty(); }),
             jobs.end());
  for (FolderJob& job : jobs) {
    job.streamed = FindStreamedFolder(db, job.entries.folder, &job.plan);
    job.memory = job.streamed ? job.plan.window + kCoderState : WholeDecodingMemory(db.db, job.entries.folder);
    job.cost = DecodeCost(FolderPackSize(db.db, job.entries.folder),
                          SzAr_GetFolderUnpackSize(&db.db, job.entries.folder));
  }
  // Stable, so folders of equal cost stay in archive order.
  std::stable_sort(jobs.begin(), jobs.end(),
                   [](const FolderJob& a, const FolderJob& b) { return a.cost > b.cost; });
  return jobs;
}

// With 8 processors, 5 folders, a need of 200 MiB and a budget of 512 MiB the result is 2. A need
// above the budget gives 0, raised to 1; a need of 0 sets no memory limit.
unsigned WorkerCount(unsigned processors, size_t folders, uint64_t largestNeed, uint64_t budget) {
  uint64_t count = processors;
  if (folders < count) count = folders;
  if (largestNeed > 0 && budget / largestNeed < count) count = budget / largestNeed;
  return count < 1 ? 1 : static_cast<unsigned>(count);
}

uint64_t DecodeBudget() {
  MEMORYSTATUSEX status = {};
  status.dwLength = sizeof(status);
  if (!GlobalMemoryStatusEx(&status)) return kDecodeBudgetCap / 4;
  const uint64_t half = status.ullAvailPhys / 2;
  return half < kDecodeBudgetCap ? half : kDecodeBudgetCap;
}

unsigned UsableProcessors() {
  DWORD_PTR process = 0, system = 0;
  unsigned count = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
    for (; process; process &= process - 1) ++count;
  if (count == 0) count = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
  return count < 1 ? 1 : count;
}
