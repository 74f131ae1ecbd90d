/*
 * Keeps the stop request as an atomic flag that threads poll, and waits for running jobs by
 * checking their states every 10 ms.
 */
#include "app/stop_request.h"

#include <atomic>

#include "app/install_state.h"

namespace {

std::atomic<bool> Stop{false};

}  // namespace

void RequestStop() { Stop.store(true); }
bool StopRequested() { return Stop.load(); }
void ClearStopRequest() { Stop.store(false); }

bool JobsRunning() { return PayloadState.load() == 3 || InstallStarted.load() == 1; }

bool WaitForJobs(DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  while (JobsRunning()) {
    // Unsigned subtraction keeps the elapsed time right when the tick count wraps to 0.
    if (GetTickCount() - start >= timeoutMs) return false;
    Sleep(10);
  }
  return true;
}
