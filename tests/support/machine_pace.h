// Deadlines for waits on a shared, busy machine.
#pragma once

#include <windows.h>

#include <functional>

// How many times slower than an idle machine this process runs now: the wall time of a short
// busy loop over the processor time it was given (about 1 when idle, about 3 when three
// runnable threads share each core). Measured anew on every call (a quarter of a second).
double MachineSlowness();

// `ms` stretched by the machine's slowness now, never less than `ms`.
DWORD ScaledMs(DWORD ms);

// Polls `done` every `pollMs` until it holds or `timeoutMs` passes (stretched once by ScaledMs
// when reached); false on the time-out.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs, DWORD pollMs);

// Waits for `object` (a process, a thread) to be signalled, for `timeoutMs` stretched once like
// WaitUntil's; false on the time-out.
bool WaitForObject(HANDLE object, DWORD timeoutMs);
