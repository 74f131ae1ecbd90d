/*
 * Sums time, bytes and calls per stage in atomic counters that all workers add to. Relaxed
 * additions suffice because no other data depends on their order. Totals read while workers still
 * run may mix moments.
 */
#include "payload/stage_clock.h"

#include <atomic>

namespace {

std::atomic<uint64_t> Ticks[kStageCount];
std::atomic<uint64_t> Bytes[kStageCount];
std::atomic<uint64_t> Calls[kStageCount];

}  // namespace

void ResetStageClock() {
  for (unsigned k = 0; k < kStageCount; ++k) {
    Ticks[k].store(0);
    Bytes[k].store(0);
    Calls[k].store(0);
  }
}

void AddStageTime(JobStage stage, int64_t start, uint64_t bytes) {
  const int64_t spent = StageNow() - start;
  // A negative span counts as 0; cast to unsigned it would add a huge number.
  Ticks[stage].fetch_add(spent > 0 ? static_cast<uint64_t>(spent) : 0, std::memory_order_relaxed);
  Bytes[stage].fetch_add(bytes, std::memory_order_relaxed);
  Calls[stage].fetch_add(1, std::memory_order_relaxed);
}

StageTotals ReadStageClock() {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  StageTotals totals;
  for (unsigned k = 0; k < kStageCount; ++k) {
    // 25,000,000 ticks at 10,000,000 per second make 2.5 seconds.
    totals.seconds[k] = static_cast<double>(Ticks[k].load()) / static_cast<double>(frequency.QuadPart);
    totals.bytes[k] = Bytes[k].load();
    totals.calls[k] = Calls[k].load();
  }
  return totals;
}
