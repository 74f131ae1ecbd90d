// Cancelling a running installation: the quit question's yes and a close from another program
// stop the jobs, the progress page says "正在撤销…" while they end, then the attempt is undone
// and the window goes. The end of the session cannot wait for a page: it stops and undoes at
// once.
#pragma once

#include <windows.h>

// Whether an installation runs that a close must cancel rather than leave.
bool InstallationToCancel();

void BeginCancelInstall(HWND window);

// On each install-timer tick while a cancel is pending: true when it handled the tick.
bool PollCancelInstall(HWND window);

// Stops the jobs, waits for them (bounded) and undoes the attempt; nothing is drawn.
void CancelInstallNow();
