// Where the payload job's time goes: every worker adds the time it spends in each stage, so the
// benchmark can print a breakdown measured by the job itself. A few counter updates per 256 KiB
// of data; always on.
#pragma once

#include <windows.h>

#include <cstdint>

enum JobStage : unsigned {
  kStageRead,     // ReadFile of the payload from the executable's file
  kStageDecrypt,  // CNG decryption of the payload
  kStageDecode,   // LZMA / LZMA2 decoding
  kStageBranch,   // the BCJ2 branch decoder
  kStageCrc,      // file and folder CRCs
  kStageWrite,    // WriteFile
  kStageFiles,    // creating folders and files, setting sizes, closing
  kStageWait,     // the calling thread waiting for the other workers at the end
  kStageCount
};

struct StageTotals {
  double seconds[kStageCount];
  uint64_t bytes[kStageCount];
  uint64_t calls[kStageCount];
};

void ResetStageClock();
StageTotals ReadStageClock();

// Adds the time since `start` (a QueryPerformanceCounter value) and `bytes` to the stage.
void AddStageTime(JobStage stage, int64_t start, uint64_t bytes);

inline int64_t StageNow() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

// Times its own scope as one call of `stage`. Leaves the thread's last error as the timed calls
// set it, for callers that read it after the scope ends.
struct StageTimer {
  explicit StageTimer(JobStage s, uint64_t b = 0) : stage(s), bytes(b), start(StageNow()) {}
  ~StageTimer() {
    const DWORD error = GetLastError();
    AddStageTime(stage, start, bytes);
    SetLastError(error);
  }
  StageTimer(const StageTimer&) = delete;
  StageTimer& operator=(const StageTimer&) = delete;
  JobStage stage;
  uint64_t bytes;
  int64_t start;
};
