#include "ui/request_install.h"

#include <shlobj.h>

#include "app/exit_codes.h"
#include "app/install_state.h"
#include "app/setup_switches.h"
#include "app/notices.h"
#include "app/resources.h"
#include "app/ui_state.h"
#include "install/install_job.h"
#include "payload/journal_undo.h"
#include "payload/unpack_job.h"
#include "ui/install_progress.h"
#include "ui/options_panel.h"
#include "ui/unattended_end.h"
#include "uninstall/interrupted_install.h"

namespace {

constexpr DWORD kPacedPayloadLimit = 52428800;  // 50 MiB

bool StartThread(LPTHREAD_START_ROUTINE entry) {
  HANDLE thread = CreateThread(nullptr, 0, entry, nullptr, 0, nullptr);
  if (!thread) return false;
  CloseHandle(thread);
  return true;
}

void ShowError(HWND window, const wchar_t* text) {
  if (Unattended()) {
    EndUnattendedInstall(window, kExitFailed, text);
    return;
  }
  MessageBoxW(window, text, L"安装错误", MB_ICONERROR);
}

void StartPayload(HWND window) {
  // Claimed before the thread exists: a second request that arrives before the job has run its
  // first line (a quick second press, or a message handled while the shell shows a prompt)
  // must find the job running, or it starts another.
  PayloadState.exchange(3);
  InstallRequested.exchange(1);
  PayloadPresent = PayloadResourcePresent();
  // A new attempt after one that was undone: nothing of the last outcome stands.
  InstallError.clear();
  InstallFailed.exchange(0);
  InstallDone = false;

  // Everything this attempt makes, the directory first, can be taken back.
  BeginJournal(InstallDir, InstallJournalPath());
  if (SHCreateDirectoryExW(window, InstallDir.c_str(), nullptr) != ERROR_SUCCESS &&
      GetFileAttributesW(InstallDir.c_str()) == INVALID_FILE_ATTRIBUTES) {
    UndoCurrentAttempt();
    PayloadState.exchange(0);  // nothing started: another directory may be tried
    InstallRequested.exchange(0);
    ShowInstallNotice(L"无法创建安装目录");
    return;
  }

  InstallStartTick = PacingClock();
  LastPaceTick = InstallStartTick;
  DisplayedProgress = 0;
  DisplayedPercent = 0;
  UiState = 1;
  CloseOptionsPanelNow(window);

  if (StartThread(PayloadJob)) {
    SetTimer(window, kInstallTimer, 30, nullptr);
  } else {
    UndoCurrentAttempt();
    PayloadState.exchange(2);
    InstallRequested.exchange(0);
    ShowError(window, L"无法启动安装文件释放任务。");
    UiState = 0;
  }
  InvalidateRect(window, nullptr, FALSE);
}

void StartInstallJob(HWND window) {
  if (InstallStarted.exchange(1) == 1) return;
  InstallError.clear();
  InstallFailed.exchange(0);
  InstallDone = false;
  if (UiState == 0) {  // again after a failure: the bar resumes from here
    HoldInstallProgress();
    UiState = 1;
    CloseOptionsPanelNow(window);
  }
  if (StartThread(InstallJob)) {
    SetTimer(window, kInstallTimer, 30, nullptr);
  } else {
    InstallStarted.exchange(0);
    ShowError(window, L"无法启动安装任务。");
    UiState = 0;
  }
  InvalidateRect(window, nullptr, FALSE);
}

}  // namespace

bool PayloadResourcePresent() {
  DWORD size = 0;
  return LockOwnRcData(kPayloadResource, &size) && IsPacedPayloadSize(size);
}

bool IsPacedPayloadSize(DWORD size) { return size >= 1 && size <= kPacedPayloadLimit; }

void RequestInstall(HWND window) {
  switch (PayloadState.load()) {
    case 0:
      StartPayload(window);
      return;
    case 3:  // unpacking runs: the click has no effect
      return;
    case 2:  // the payload is never unpacked twice in one process
      ShowInstallNotice(L"安装文件释放失败，请重新运行安装程序");
      UiState = 0;
      InvalidateRect(window, nullptr, FALSE);
      return;
    case 1:
      StartInstallJob(window);
      return;
  }
}
