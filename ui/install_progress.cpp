#include "ui/install_progress.h"

#include <algorithm>

#include "app/config.h"
#include "app/exit_codes.h"
#include "app/install_state.h"
#include "app/setup_switches.h"
#include "app/ui_state.h"
#include "ui/unattended_end.h"
#include "uninstall/earlier_installation.h"

float DisplayedProgress = 0;
int DisplayedPercent = 0;
int SlideIndex = 0;
DWORD SlideChangedTick = 0;
DWORD InstallStartTick = 0;
DWORD FinishTick = 0;
DWORD LastPaceTick = 0;
DWORD (*PacingClock)() = GetTickCount;
bool EarlierCopyKept = false;

namespace {

constexpr double kPeriodMs = 30;

int PercentOf(float progress) { return static_cast<int>(progress * 100 + 0.5f); }

void ShowSlide(int index, DWORD now) {
  if (SlideIndex == index) return;
  SlideIndex = index;
  SlideChangedTick = now;
}

double Clamped(int32_t progress) { return std::clamp<int32_t>(progress, 1, 100); }

// The creep towards 99 % of `periods` ticks, one step per whole period and a part step for the
// rest; it ends within about 8,300 steps, when the bar reaches 99 %.
double Creep(double d, double periods) {
  for (; periods > 0 && d < 0.99; periods -= 1)
    d = std::min(0.99, d + std::min(periods, 1.0) * std::max(0.00012, (0.99 - d) * 0.0012));
  return d;
}

PaceOutcome Shown(double d) {
  const float progress = static_cast<float>(d);
  return {progress, PercentOf(progress), false};
}

}  // namespace

PaceOutcome PaceProgress(float shown, const PaceInputs& in) {
  const double periods = in.sinceLastTick / kPeriodMs;
  const double elapsed = in.sinceStart / 1000.0;
  double d = shown;
  if (in.payloadPresent) {
    const double cap = in.payloadState == 3 ? Clamped(in.payloadProgress) * 0.98 / 100 : 0.98;
    const double target = std::min(std::min(elapsed / 3.5, 1.0) * 0.98, cap);
    if (target > d) d = std::min(target, d + 0.0085 * periods);
    if (in.installDone && elapsed >= 3.5) d = std::min(1.0, d + 0.0055 * periods);
    if (d >= 1) return {1.0f, 100, true};
    return Shown(d);
  }
  if (in.payloadState == 3) {
    const double target = std::max(0.02, (Clamped(in.payloadProgress) - 10) / 90 * 0.96 + 0.02);
    if (target > d) return Shown(std::min(target, d + 0.003 * periods));
    return Shown(Creep(d, periods));
  }
  if (d < 0.98) return Shown(std::min(0.98, d + 0.005 * periods));
  if (in.installDone) return {1.0f, 100, true};
  return {shown, 98, false};
}

ProgressStep PaceInstallProgress(DWORD now) {
  if (!PayloadPresent) {
    DWORD shown = now - SlideChangedTick;
    if (SlideIndex == 0 && shown >= 3000) {
      ShowSlide(1, now);
    } else if (SlideIndex == 1 && shown >= 4000) {
      ShowSlide(0, now);
    }
  }

  const PaceInputs in = {PayloadPresent, PayloadState.load(), PayloadProgress.load(),
                         InstallDone.load(), now - InstallStartTick, now - LastPaceTick};
  if (InstallFailed.load()) return ProgressStep::Failed;
  LastPaceTick = now;

  const PaceOutcome out = PaceProgress(DisplayedProgress, in);
  DisplayedProgress = out.progress;
  DisplayedPercent = out.percent;
  if (PayloadPresent) ShowSlide(out.progress >= 0.5f ? 1 : 0, now);
  if (!out.finished) return ProgressStep::Running;
  FinishTick = now;
  return ProgressStep::Finished;
}

void HoldInstallProgress() { LastPaceTick = PacingClock(); }

void AdvanceInstallProgress(HWND window) {
  // Once, on the first tick that sees the job done, before the finish page can start the program.
  if (InstallDone &&
      RemoveEarlierLeftovers(InstallDir, ConfigGet(L"发布", L"files", L"")) ==
          LeftoversOutcome::kKeptRunning)
    EarlierCopyKept = true;
  switch (PaceInstallProgress(PacingClock())) {
    case ProgressStep::Failed:
      KillTimer(window, kInstallTimer);
      UiState = 0;
      ExitOutcome = InstallFailureExitCode();
      if (Unattended()) {
        EndUnattendedInstall(window, ExitOutcome, InstallError);
        return;
      }
      MessageBoxW(window, InstallError.c_str(), L"安装失败", MB_ICONERROR);
      InvalidateRect(window, nullptr, FALSE);
      return;
    case ProgressStep::Finished:
      KillTimer(window, kInstallTimer);
      UiState = 2;
      SetTimer(window, kFrameTimer, 33, nullptr);
      // No one presses "立即使用" in an unattended run: the finish page shows a moment.
      if (Unattended()) SetTimer(window, kCloseTimer, kUnattendedCloseMs, nullptr);
      InvalidateRect(window, nullptr, FALSE);
      return;
    case ProgressStep::Running:
      return;
  }
}
