/*
 * Reduces the way a run ended to a single exit code from a fixed set.
 */
#include "app/exit_codes.h"

#include <initializer_list>

int ExitOutcome = 0;

int FinalExitCode(bool lastPageReached, int outcome) {
  // Reaching the last page outranks a failure recorded earlier in the run.
  if (lastPageReached) return kExitSuccess;
  return outcome != 0 ? outcome : kExitCancelled;
}

int KnownExitCode(unsigned long code) {
  for (int known : {kExitSuccess, kExitDiskFull, kExitElevationNeeded, kExitCancelled, kExitFailed,
                    kExitNothingToRemove, kExitAnotherSetup, kExitBadCommandLine,
                    kExitProductRunning})
    if (code == static_cast<unsigned long>(known)) return known;
  return kExitFailed;
}
