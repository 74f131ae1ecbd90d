// The paced progress display of an installation, advanced on every install-timer tick.
#pragma once

#include <windows.h>

extern float DisplayedProgress;  // 0..1, only grows
extern int DisplayedPercent;
extern int SlideIndex;
extern DWORD SlideChangedTick;
extern DWORD InstallStartTick;
extern DWORD FinishTick;
// The earlier installation elsewhere was left whole because one of its programs ran.
extern bool EarlierCopyKept;

enum class ProgressStep { Running, Finished, Failed };

// One tick of pacing at `now` from the shared job values; updates the values above (and
// FinishTick when it reports Finished) but touches no window.
ProgressStep PaceInstallProgress(DWORD now);

// The install timer's handler: paces, then finishes (finish page) or reports the job's failure.
void AdvanceInstallProgress(HWND window);
