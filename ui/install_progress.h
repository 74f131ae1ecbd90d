// The paced progress display of an installation, advanced on every install-timer tick.
#pragma once

#include <windows.h>

#include <cstdint>

extern float DisplayedProgress;  // 0..1, only grows
extern int DisplayedPercent;
extern int SlideIndex;
extern DWORD SlideChangedTick;
extern DWORD InstallStartTick;
extern DWORD FinishTick;
extern DWORD LastPaceTick;  // the previous tick that moved the bar

// Where the pacing reads the time; GetTickCount unless a test sets its own clock.
extern DWORD (*PacingClock)();
// The earlier installation elsewhere was left whole because one of its programs ran.
extern bool EarlierCopyKept;

enum class ProgressStep { Running, Finished, Failed };

// What one tick of pacing sees. The rates are per 30 ms of elapsed time, so a late tick (slow
// frames in a VM, a remote session, software drawing) moves the bar as far as ticks on time.
struct PaceInputs {
  bool payloadPresent;
  int32_t payloadState;     // 0 not started, 3 running, 1 succeeded, 2 failed
  int32_t payloadProgress;  // 0..100
  bool installDone;
  DWORD sinceStart;     // ms since InstallStartTick
  DWORD sinceLastTick;  // ms since the previous tick
};
struct PaceOutcome {
  float progress;
  int percent;
  bool finished;
};

// The displayed progress after one tick that found it at `shown`.
PaceOutcome PaceProgress(float shown, const PaceInputs& in);

// One tick of pacing at `now` from the shared job values; updates the values above (and
// FinishTick when it reports Finished) but touches no window.
ProgressStep PaceInstallProgress(DWORD now);

// The bar holds from now on (a paused tick, a restarted timer): the next tick moves it only by
// the time after this one.
void HoldInstallProgress();

// The install timer's handler: paces, then finishes (finish page) or reports the job's failure.
void AdvanceInstallProgress(HWND window);
