/*
 * Carries a run without a user from the switches to an exit code, either on the calling thread
 * with no window or in a disabled window. SetupMode picks removal over installation in both cases.
 * Each road first runs a check that yields zero to go on or the code of the refusal, and the work
 * starts only after a zero. Both installation roads share one check, as do both removal roads, so
 * a refusal gives the same code with or without a window.
 */
#include "ui/unattended_setup.h"

#include "app/config.h"
#include "app/exit_codes.h"
#include "app/hit_rects.h"
#include "app/install_state.h"
#include "app/decimal_text.h"
#include "app/setup_log.h"
#include "app/setup_mode.h"
#include "app/setup_switches.h"
#include "app/ui_state.h"
#include "install/install_job.h"
#include "install/install_options.h"
#include "install/registration.h"
#include "install/running_instance.h"
#include "payload/unpack_job.h"
#include "ui/main_window.h"
#include "ui/request_install.h"
#include "uninstall/cleanup_script.h"
#include "uninstall/earlier_installation.h"
#include "uninstall/feedback_request.h"
#include "uninstall/removal.h"
#include "uninstall/uninstall_start.h"

namespace {

// The switches' choices, then the same checks as a press on the install button with the
// agreement given; 0 when the installation may start.
int PrepareUnattendedInstall(HWND window) {
  CreateDesktopShortcut = !Switches.noDesktop;
  InstallVst3 = !Switches.noVst3;
  LicenseAgreed = true;
  if (Switches.dirGiven) InstallDir = Switches.dir;
  std::wstring accepted;
  const InstallRefusal refusal =
      CheckInstallRequest(true, InstallDir, SystemInstallProbes(window), &accepted);
  // Adopted even when the request is refused, so the log line and the refusal text below name the
  // same directory. An empty `accepted` leaves the choice as it was.
  if (!accepted.empty()) InstallDir = accepted;
  LogLine(L"installation directory: " + InstallDir);
  const std::wstring name = ConfigGet(L"基本信息", L"name", L"Lirvox");
  if (refusal != InstallRefusal::None)
    return EndUnattendedInstall(window, RefusalExitCode(refusal),
                                RefusalText(refusal, InstallDir, name));
  // Takes the final InstallDir, so it has to come after `accepted` was adopted.
  NoteEarlierInstallation(RegisteredInstallLocation(), InstallDir);
  if (EarlierInstallationRunning())
    return EndUnattendedInstall(window, kExitProductRunning,
                                RefusalText(InstallRefusal::ProductRunning, InstallDir, name));
  return kExitSuccess;
}

int WindowlessInstall() {
  InstallDir = InitialInstallDir();
  // Relies on kExitSuccess being zero: any other value is a refusal that was already logged and
  // goes straight back.
  if (const int refused = PrepareUnattendedInstall(nullptr)) return refused;
  // Both jobs on this thread: nothing waits for them but the process.
  InstallRequested.exchange(1);
  PayloadPresent = PayloadResourcePresent();
  PayloadJob(nullptr);
  if (PayloadState.load() != 1)
    return EndUnattendedInstall(nullptr, InstallFailureExitCode(), L"安装包内部数据异常");
  InstallJob(nullptr);
  // The job returns nothing used here; InstallDone tells success and InstallError holds the reason
  // for the log.
  if (!InstallDone) return EndUnattendedInstall(nullptr, InstallFailureExitCode(), InstallError);
  // Reached only once the new installation is complete, so a failed one leaves the earlier files
  // alone.
  RemoveEarlierLeftovers(InstallDir, ConfigGet(L"发布", L"files", L""));
  return kExitSuccess;
}

// What refuses a removal before anything is removed; 0 when it may go on.
int UnattendedRemovalRefusal() {
  // Tested before the running product: with no registration the answer is kExitNothingToRemove
  // even while the product runs.
  if (RegisteredInstallLocation().empty()) {
    LogLine(L"no registration of the product: nothing to remove");
    return kExitNothingToRemove;
  }
  if (MainProgramRunning()) {
    LogLine(L"the product is running: nothing removed");
    return kExitProductRunning;
  }
  return kExitSuccess;
}

int WindowlessRemoval() {
  if (const int refused = UnattendedRemovalRefusal()) return refused;
  InstallDir = RegisteredInstallLocation();
  LogLine(L"registered location: " + InstallDir);
  // Judged before anything is deleted; only kRemove leaves the switch and reaches the removal.
  switch (JudgeThisUninstall()) {
    case UninstallVerdict::kUnverified:
      LogLine(L"not this uninstaller's directory, or a protected folder: nothing removed");
      return kExitNothingToRemove;
    case UninstallVerdict::kNeedsElevation:
      LogLine(L"administrator rights needed: nothing removed");
      return kExitElevationNeeded;  // a prompt nobody answers would hang the script
    case UninstallVerdict::kRemove:
      break;
  }
  RemoveEverythingNow();
  // Started directly because there is no window whose WM_DESTROY could do it.
  StartCleanupScript();
  LogLine(L"cleanup script started");
  return kExitSuccess;
}

}  // namespace

int RefusalExitCode(InstallRefusal refusal) {
  return refusal == InstallRefusal::ProductRunning ? kExitProductRunning : kExitFailed;
}

void LogRunStart(const wchar_t* commandLine) {
  LogLine(ConfigGet(L"基本信息", L"name", L"Lirvox") + L" " +
          ConfigGet(L"基本信息", L"version", L"1.0.0.0") + (SetupMode ? L" uninstaller" : L" installer"));
  // A null pointer must not reach the std::wstring operator, so it is logged as empty text.
  LogLine(std::wstring(L"command line: ") + (commandLine ? commandLine : L""));
  LogLine(L"Windows: " + OperatingSystemText());
  LogLine(ProcessElevated() ? L"elevated: yes" : L"elevated: no");
}

int LoggedExitCode(int code) {
  LogLine(L"exit code " + DecimalText(code));
  return code;
}

int RunWindowlessSetup() { return SetupMode ? WindowlessRemoval() : WindowlessInstall(); }

void StartUnattendedWindow(HWND window) {
  // A disabled window gets no mouse or keyboard input; it still draws and runs its timers.
  EnableWindow(window, FALSE);
  if (SetupMode) {
    if (const int refused = UnattendedRemovalRefusal()) {
      // Set before DestroyWindow, which handles WM_DESTROY, and so posts the quit message, before
      // it returns.
      ExitOutcome = refused;
      DestroyWindow(window);
      return;
    }
    StartUninstall(window);
    return;
  }
  // On a refusal EndUnattendedInstall has already stored the code and destroyed the window, so the
  // handle must not be used again.
  if (PrepareUnattendedInstall(window) != kExitSuccess) return;
  RequestInstall(window);
}
