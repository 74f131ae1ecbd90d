#include "app/exit_codes.h"

int ExitOutcome = 0;

int FinalExitCode(bool lastPageReached, int outcome) {
  if (lastPageReached) return kExitSuccess;
  return outcome != 0 ? outcome : kExitCancelled;
}
