#include "payload/unpack_archive.h"

#include <7z.h>
#include <7zCrc.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "app/install_state.h"
#include "app/stop_request.h"
#include "payload/archive_tables.h"
#include "payload/folder_plan.h"
#include "payload/install_journal.h"
#include "payload/setup_allocator.h"
#include "payload/split_file.h"
#include "payload/unpack_workers.h"
#include "payload/unwritten_files.h"

namespace {

std::atomic<unsigned> Workers{0};

// A folder, or one range of a file cut into ranges.
struct UnpackTask {
  const FolderJob* job;
  SplitFile* split;  // null for a whole folder
  size_t range;
  uint64_t cost;  // DecodeCost
  size_t order;   // equal costs keep the folders' order
};

// What the workers of one unpacking share; the task list is handed out one task at a time.
struct UnpackRun {
  const CSzArEx& db;
  const ArchiveSource& source;
  const std::vector<UnpackTask>& tasks;
  const std::wstring& targetDir;
  UnpackTally& tally;
  std::atomic<size_t> next{0};
};

// A folder that reads several packed streams at once needs a reader for each; a worker that
// cannot have them decodes that folder whole through its first.
void DecodeFolders(UnpackRun& run, SourceReaders& readers) {
  FolderCache cache;
  for (size_t k = run.next.fetch_add(1); k < run.tasks.size() && !StopRequested();
       k = run.next.fetch_add(1)) {
    const UnpackTask& task = run.tasks[k];
    const FolderJob& job = *task.job;
    if (task.split) {
      WriteSplitRange(run.db, *task.split, task.range, readers.look[0], run.tally);
    } else if (job.streamed && EnsureSourceReaders(run.source, readers, job.plan.bcj2 ? 4 : 1)) {
      WriteStreamedFolder(run.db, job.entries, job.plan, readers.look, run.targetDir, run.tally);
    } else {
      WriteDecodedFolder(run.db, job.entries, readers.look[0], cache, run.targetDir, run.tally);
      ReleaseFolderCache(cache, &SetupAllocator);
      cache.folder = static_cast<UInt32>(-1);
    }
  }
  CloseSourceReaders(readers);
}

// One worker: readers of its own over the archive. One that cannot have one leaves the folders
// to the others; the calling thread starts with the stream it opened the archive with and takes
// whatever is left.
void Worker(void* context) {
  UnpackRun& run = *static_cast<UnpackRun*>(context);
  SourceReaders readers;
  if (!EnsureSourceReaders(run.source, readers, 1)) return;
  DecodeFolders(run, readers);
}

void WriteEmptyFiles(const CSzArEx& db, const std::vector<UInt32>& files, const std::wstring& targetDir,
                     UnpackTally& tally) {
  for (UInt32 index : files) {
    if (StopRequested()) return;
    std::wstring path;
    if (!EntryTargetPath(db, index, targetDir, &path)) continue;
    WriteEntryFile(path, nullptr, 0);
    CountEntry(tally, 0);
  }
}

// In an installation, every file about to be written goes into the journal first and an earlier
// file in its place is moved aside. One that cannot be moved (another program holds it) is noted
// as unwritten and nothing is written: the file check then fails the installation, naming it.
bool PrepareTargets(const CSzArEx& db, const std::wstring& targetDir) {
  if (!JournalActive()) return true;
  std::vector<std::wstring> paths;
  for (UInt32 i = 0; i < db.NumFiles; ++i) {
    std::wstring path;
    if (!SzArEx_IsDir(&db, i) && EntryTargetPath(db, i, targetDir, &path)) paths.push_back(path);
  }
  std::wstring refused;
  DWORD error = 0;
  if (JournalPlanFiles(paths, &refused, &error)) return true;
  NoteUnwrittenFile(refused, error);
  return false;
}

// Every folder is a task, but a large file that cuts into ranges (split_file.h) is one task per
// range, so several workers share it; the costliest first.
std::vector<UnpackTask> PlanTasks(const CSzArEx& db, const std::vector<FolderJob>& jobs,
                                  SourceStream& stream, const std::wstring& targetDir,
                                  std::vector<std::unique_ptr<SplitFile>>* splits) {
  std::vector<UnpackTask> tasks;
  for (const FolderJob& job : jobs) {
    auto split = std::make_unique<SplitFile>();
    if (!StopRequested() && SplitLargeFile(db, job, stream, targetDir, split.get())) {
      for (size_t k = 0; k < split->ranges.size(); ++k) {
        const Lzma2Range& range = split->ranges[k];
        const uint64_t cost = DecodeCost(range.packSize, range.unpackSize);
        tasks.push_back(UnpackTask{&job, split.get(), k, cost, 0});
      }
      splits->push_back(std::move(split));
    } else {
      tasks.push_back(UnpackTask{&job, nullptr, 0, job.cost, 0});
    }
  }
  for (size_t k = 0; k < tasks.size(); ++k) tasks[k].order = k;
  std::sort(tasks.begin(), tasks.end(), [](const UnpackTask& a, const UnpackTask& b) {
    return a.cost != b.cost ? a.cost > b.cost : a.order < b.order;
  });
  return tasks;
}

}  // namespace

unsigned LastUnpackWorkers() { return Workers.load(); }

bool UnpackArchiveSource(const ArchiveSource& source, const std::wstring& targetDir) {
  SourceStream stream;
  if (!OpenSourceStream(source, stream)) return false;
  CrcGenerateTable();
  ForgetUnwrittenFiles();

  CSzArEx db;
  SzArEx_Init(&db);
  if (SzArEx_Open(&db, SourceLook(stream), &SetupAllocator, &SetupAllocator) != SZ_OK ||
      !ArchiveTablesPresent(db)) {
    SzArEx_Free(&db, &SetupAllocator);
    CloseSourceStream(stream);
    return false;
  }

  UnpackTally tally;
  tally.progress = &PayloadProgress;
  for (UInt32 i = 0; i < db.NumFiles; ++i)
    if (!SzArEx_IsDir(&db, i)) tally.total += SzArEx_GetFileSize(&db, i);
  PayloadProgress.exchange(10);

  std::vector<UInt32> emptyFiles;
  std::vector<FolderJob> jobs = PlanFolders(db, &emptyFiles);
  if (!PrepareTargets(db, targetDir)) {
    emptyFiles.clear();
    jobs.clear();
  }
  WriteEmptyFiles(db, emptyFiles, targetDir, tally);

  std::vector<std::unique_ptr<SplitFile>> splits;
  std::vector<UnpackTask> tasks = PlanTasks(db, jobs, stream, targetDir, &splits);
  uint64_t largest = 0;
  for (const FolderJob& job : jobs)
    if (job.memory > largest) largest = job.memory;
  UnpackRun run{db, source, tasks, targetDir, tally};
  const unsigned count = WorkerCount(UsableProcessors(), tasks.size(),
                                     largest, DecodeBudget());
  struct Caller {
    UnpackRun* run;
    ILookInStreamPtr stream;
    DWORD thread;
  } caller{&run, SourceLook(stream), GetCurrentThreadId()};
  Workers.store(RunWorkers(count, [](void* context) {
    Caller& c = *static_cast<Caller*>(context);
    if (GetCurrentThreadId() != c.thread) return Worker(c.run);
    SourceReaders readers;
    readers.look[0] = c.stream;
    readers.first = readers.count = 1;
    DecodeFolders(*c.run, readers);
  }, &caller));
  for (auto& split : splits) AbandonSplitFile(*split);
  PublishUnpackedProgress(tally);

  SzArEx_Free(&db, &SetupAllocator);
  CloseSourceStream(stream);
  return true;
}

bool UnpackArchive(const BYTE* archive, size_t length, const std::wstring& targetDir) {
  ArchiveSource source;
  source.bytes = archive;
  source.size = length;
  return UnpackArchiveSource(source, targetDir);
}
