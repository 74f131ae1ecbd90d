/*
 * Measures how much processor time the calling thread really gets and lengthens waits by that
 * factor. Both wait functions first spend the plain time-out and call ScaledMs only when it has
 * run out, so a wait that succeeds in time never pays for the measurement.
 */
#include "tests/support/machine_pace.h"

#include <algorithm>

namespace {

ULONGLONG ThreadTime100ns() {
  FILETIME created, exited, kernel, user;
  if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
  const auto value = [](const FILETIME& t) {
    return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  return value(kernel) + value(user);
}

}  // namespace

double MachineSlowness() {
  LARGE_INTEGER frequency, begin, now;
  QueryPerformanceFrequency(&frequency);
  const ULONGLONG cpuBegin = ThreadTime100ns();
  QueryPerformanceCounter(&begin);
  volatile unsigned sink = 0;
  do {
    for (unsigned i = 0; i < 100000; ++i) sink = sink * 31 + i;
    QueryPerformanceCounter(&now);
  } while (now.QuadPart - begin.QuadPart < frequency.QuadPart / 4);
  const double wall = static_cast<double>(now.QuadPart - begin.QuadPart) / frequency.QuadPart;
  // Thread times count units of 100 ns, hence the division by 1e7. A wall time of 0.25 s with
  // 0.125 s of processor time gives 2.
  const double cpu = (ThreadTime100ns() - cpuBegin) / 1e7;
  // The processor time comes in clock ticks of 10 to 16 ms; a loop given almost none is at
  // least as slow as the cap says.
  return std::clamp(cpu > 0 ? wall / cpu : 10.0, 1.0, 10.0);
}

DWORD ScaledMs(DWORD ms) { return static_cast<DWORD>(ms * MachineSlowness()); }

bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs, DWORD pollMs) {
  const DWORD start = GetTickCount();
  DWORD limit = timeoutMs;
  for (bool stretched = false; !done(); Sleep(pollMs)) {
    // The unsigned subtraction stays right when the tick count wraps round to zero.
    if (GetTickCount() - start <= limit) continue;
    if (stretched) return false;
    stretched = true;
    limit = ScaledMs(timeoutMs);
  }
  return true;
}

bool WaitForObject(HANDLE object, DWORD timeoutMs) {
  if (WaitForSingleObject(object, timeoutMs) == WAIT_OBJECT_0) return true;
  // Only the remainder is waited for: 5000 ms at a slowness of 3 adds 10000 ms.
  const DWORD more = ScaledMs(timeoutMs) - timeoutMs;
  return more && WaitForSingleObject(object, more) == WAIT_OBJECT_0;
}
