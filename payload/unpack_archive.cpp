#include "payload/unpack_archive.h"

#include <7z.h>
#include <7zCrc.h>

#include <atomic>
#include <vector>

#include "app/install_state.h"
#include "payload/archive_tables.h"
#include "payload/folder_plan.h"
#include "payload/setup_allocator.h"
#include "payload/unpack_workers.h"
#include "payload/unwritten_files.h"

namespace {

std::atomic<unsigned> Workers{0};

// What the workers of one unpacking share; the folder list is handed out one folder at a time.
struct UnpackRun {
  const CSzArEx& db;
  const ArchiveSource& source;
  const std::vector<FolderJob>& jobs;
  const std::wstring& targetDir;
  UnpackTally& tally;
  std::atomic<size_t> next{0};
};

// A folder that reads several packed streams at once needs a reader for each; a worker that
// cannot have them decodes that folder whole through its first.
void DecodeFolders(UnpackRun& run, SourceReaders& readers) {
  FolderCache cache;
  for (size_t k = run.next.fetch_add(1); k < run.jobs.size(); k = run.next.fetch_add(1)) {
    const FolderJob& job = run.jobs[k];
    if (job.streamed && EnsureSourceReaders(run.source, readers, job.plan.bcj2 ? 4 : 1)) {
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
    std::wstring path;
    if (!EntryTargetPath(db, index, targetDir, &path)) continue;
    WriteEntryFile(path, nullptr, 0);
    CountEntry(tally, 0);
  }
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
  const std::vector<FolderJob> jobs = PlanFolders(db, &emptyFiles);
  WriteEmptyFiles(db, emptyFiles, targetDir, tally);

  uint64_t largest = 0;
  for (const FolderJob& job : jobs)
    if (job.memory > largest) largest = job.memory;
  UnpackRun run{db, source, jobs, targetDir, tally};
  const unsigned count = WorkerCount(UsableProcessors(), jobs.size(),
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
