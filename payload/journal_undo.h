// Undoing an installation attempt from its journal (install_journal.h), newest change first:
// earlier files moved back, files it created deleted, the registry key put back as it was, then
// its hidden aside folder and the folders it created, as far as they are empty. A folder that
// was there before is never removed, nor anything in it that the attempt did not write.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "payload/install_journal.h"

struct UndoOutcome {
  std::vector<std::wstring> left;  // what could not be removed or put back
  bool Restored() const { return left.empty(); }
};

// Puts the common folder's bundles back through the elevated step again: those it `added`
// removed, those it `replaced` copied back from `journal`'s aside folder; true when all are done.
// Set by the plug-in deployment; without it they are named as left.
extern bool (*ElevatedBundleUndo)(const Journal& journal, const std::vector<std::wstring>& added,
                                  const std::vector<std::wstring>& replaced);

// A committed journal only has what it set aside to remove.
UndoOutcome UndoJournal(const Journal& journal);

// Undoes the current attempt from its journal file, deletes the file and ends the attempt.
UndoOutcome UndoCurrentAttempt();

// The whole cancellation for a caller without a window (an unattended run): the stop request,
// a wait of up to `waitMs` for the jobs, then the undo.
UndoOutcome StopAndUndoInstallation(DWORD waitMs);

// The sentence the failure notice ends with.
std::wstring UndoOutcomeText(const UndoOutcome& outcome);
