/*
 * Runs one callback on the calling thread and on helper threads at once, all given the same
 * context, and joins the helpers before returning.
 */
#include "payload/unpack_workers.h"

#include <vector>

#include "payload/stage_clock.h"

namespace {

StartWorkerFunction StartHook = nullptr;

struct WorkerCall {
  void (*work)(void*);
  void* context;
};

DWORD WINAPI WorkerEntry(LPVOID parameter) {
  const WorkerCall* call = static_cast<const WorkerCall*>(parameter);
  call->work(call->context);
  return 0;
}

HANDLE StartThread(LPTHREAD_START_ROUTINE routine, void* parameter) {
  return CreateThread(nullptr, 0, routine, parameter, 0, nullptr);
}

}  // namespace

void SetStartWorkerForTesting(StartWorkerFunction start) { StartHook = start; }

unsigned RunWorkers(unsigned count, void (*work)(void* context), void* context) {
  StartWorkerFunction start = StartHook ? StartHook : StartThread;
  // Shared by every started thread from this stack frame, which the joins below keep alive until
  // the last has returned.
  WorkerCall call{work, context};
  std::vector<HANDLE> threads;
  // Counts from 1 because the calling thread is the first worker: a count of 4 starts three
  // threads, 0 or 1 none.
  for (unsigned k = 1; k < count; ++k) {
    HANDLE thread = start(WorkerEntry, &call);
    if (!thread) break;  // the ones running, and this thread, share the work instead
    threads.push_back(thread);
  }
  work(context);
  StageTimer timer(kStageWait);
  for (HANDLE thread : threads) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
  return static_cast<unsigned>(threads.size()) + 1;
}
