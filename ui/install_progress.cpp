/*
 * Paces the progress display so that it moves smoothly however unevenly the job advances. On each
 * timer tick AdvanceInstallProgress calls PaceInstallProgress, which reads the job's shared
 * values, moves the displayed ones a small step and reports the outcome. That outcome then decides
 * whether to stay, go to the finish page or return to the start with an error.
 */
#include "ui/install_progress.h"

#include <algorithm>

#include "app/config.h"
#include "app/install_state.h"
#include "app/ui_state.h"
#include "uninstall/earlier_installation.h"

float DisplayedProgress = 0;
int DisplayedPercent = 0;
int SlideIndex = 0;
DWORD SlideChangedTick = 0;
DWORD InstallStartTick = 0;
DWORD FinishTick = 0;
bool EarlierCopyKept = false;

namespace {

int PercentOf(float progress) { return static_cast<int>(progress * 100 + 0.5f); }

void ShowSlide(int index, DWORD now) {
  // Callers may ask for the same slide on every tick; restarting its clock each time would falsify
  // how long it has been shown.
  if (SlideIndex == index) return;
  SlideIndex = index;
  SlideChangedTick = now;
}

float ClampedPayloadProgress() {
  return static_cast<float>(std::clamp<int32_t>(PayloadProgress.load(), 1, 100));
}

ProgressStep Finish(DWORD now) {
  DisplayedPercent = 100;
  FinishTick = now;
  return ProgressStep::Finished;
}

}  // namespace

ProgressStep PaceInstallProgress(DWORD now) {
  if (!PayloadPresent) {
    DWORD shown = now - SlideChangedTick;
    if (SlideIndex == 0 && shown >= 3000) {
      ShowSlide(1, now);
    } else if (SlideIndex == 1 && shown >= 4000) {
      ShowSlide(0, now);
    }
  }

  const int32_t payloadState = PayloadState.load();
  const double elapsed = static_cast<double>(now - InstallStartTick) / 1000.0;
  if (InstallFailed.load()) return ProgressStep::Failed;

  float& d = DisplayedProgress;
  if (PayloadPresent) {
    float cap = payloadState == 3 ? ClampedPayloadProgress() * 0.98f / 100 : 0.98f;
    // The bar follows a 3.5 s schedule but may not overtake the payload: after 1.75 s the schedule
    // says 0.49, while payload progress 40 in state 3 caps it at 0.392.
    float target = std::min(static_cast<float>(std::min(elapsed / 3.5, 1.0)) * 0.98f, cap);
    if (target > d) d = std::min(target, d + 0.0085f);
    // The last stretch above 0.98 needs both the finished job and the full 3.5 s, so a quick
    // installation does not flash past.
    if (InstallDone && elapsed >= 3.5) d = std::min(1.0f, d + 0.0055f);
    DisplayedPercent = PercentOf(d);
    ShowSlide(d >= 0.5f ? 1 : 0, now);
    return d >= 1 ? Finish(now) : ProgressStep::Running;
  }

  if (payloadState == 3) {
    // Maps progress 10..100 to 0.02..0.98, so 55 becomes 0.5; lower values stay at 0.02.
    float target = std::max(0.02f, (ClampedPayloadProgress() - 10) / 90 * 0.96f + 0.02f);
    if (target > d) {
      d = std::min(target, d + 0.003f);
    } else {
      // With the target reached, the bar creeps on ever more slowly, about 0.0006 per tick at 0.5,
      // and stops at 0.99 so that it cannot look complete.
      d = std::min(0.99f, d + std::max(0.00012f, (0.99f - d) * 0.0012f));
    }
    DisplayedPercent = PercentOf(d);
    return ProgressStep::Running;
  }

  if (d < 0.98f) {
    d = std::min(0.98f, d + 0.005f);
    DisplayedPercent = PercentOf(d);
    return ProgressStep::Running;
  }
  if (InstallDone && (!PayloadPresent || now - InstallStartTick >= 3500)) {
    d = 1;
    return Finish(now);
  }
  DisplayedPercent = 98;
  return ProgressStep::Running;
}

void AdvanceInstallProgress(HWND window) {
  // Once, on the first tick that sees the job done, before the finish page can start the program.
  if (InstallDone &&
      RemoveEarlierLeftovers(InstallDir, ConfigGet(L"发布", L"files", L"")) ==
          LeftoversOutcome::kKeptRunning)
    EarlierCopyKept = true;
  switch (PaceInstallProgress(GetTickCount())) {
    case ProgressStep::Failed:
      // The timer must stop before the message box, whose own message loop would keep delivering
      // ticks and open further boxes.
      KillTimer(window, kInstallTimer);
      UiState = 0;
      MessageBoxW(window, InstallError.c_str(), L"安装失败", MB_ICONERROR);
      InvalidateRect(window, nullptr, FALSE);
      return;
    case ProgressStep::Finished:
      KillTimer(window, kInstallTimer);
      UiState = 2;
      // From here the frame timer, at about 30 ticks a second, takes over from the install timer.
      SetTimer(window, kFrameTimer, 33, nullptr);
      InvalidateRect(window, nullptr, FALSE);
      return;
    case ProgressStep::Running:
      return;
  }
}
