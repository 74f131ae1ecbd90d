// The one request to stop an installation (the quit question's yes, a close from outside, the
// end of the session, a failed unattended run). The unpacking workers and the install job read
// it between blocks and files; the window waits for them before the process ends.
#pragma once

#include <windows.h>

void RequestStop();
bool StopRequested();
// A new attempt starts without the request of an earlier one.
void ClearStopRequest();

// Whether an unpacking or install job still runs (PayloadState 3 or InstallStarted 1).
bool JobsRunning();

// Waits up to `timeoutMs` for JobsRunning to turn false; true when it did.
bool WaitForJobs(DWORD timeoutMs);
