/*
 * Cancels in steps so that the window can keep drawing: BeginCancelInstall raises the stop request
 * and starts the timer, and PollCancelInstall, called on its ticks, undoes the attempt once the
 * jobs have ended or the wait has run out. CancelInstallNow does it in one call.
 */
#include "ui/cancel_install.h"

#include "app/install_state.h"
#include "app/stop_request.h"
#include "app/ui_state.h"
#include "payload/journal_undo.h"
#include "ui/exit_question.h"

namespace {

// Workers see the request within a MiB written; this bound only guards against a hung disk.
constexpr DWORD kJobWaitMs = 10000;
DWORD CancelTick = 0;

}  // namespace

bool InstallationToCancel() {
  return !InstallHasEnded(UiState, PayloadState.load(), InstallFailed.load() != 0, InstallDone.load()) ||
         JobsRunning();
}

void BeginCancelInstall(HWND window) {
  // Asking again must not restart the wait, so the tick is taken only before the first request.
  if (!StopRequested()) CancelTick = GetTickCount();
  RequestStop();
  SetTimer(window, kInstallTimer, 30, nullptr);
  InvalidateRect(window, nullptr, FALSE);
}

bool PollCancelInstall(HWND window) {
  if (!StopRequested()) return false;
  // The unsigned difference stays right when GetTickCount wraps.
  if (JobsRunning() && GetTickCount() - CancelTick < kJobWaitMs) return true;
  KillTimer(window, kInstallTimer);
  UndoCurrentAttempt();
  DestroyWindow(window);
  return true;
}

void CancelInstallNow() { StopAndUndoInstallation(kJobWaitMs); }
