/*
 * Runs the removal without questions, either with no window at all or behind a disabled one. Both
 * ways ask UnattendedRemovalRefusal first and turn a refusal into the exit code; after that the
 * windowless run does the whole removal in one call, while the windowed one hands over to
 * StartUninstall.
 */
#include "uninstall/unattended_removal.h"

#include "app/config.h"
#include "app/decimal_text.h"
#include "app/exit_codes.h"
#include "app/install_state.h"
#include "app/setup_log.h"
#include "app/setup_mode.h"
#include "install/registration.h"
#include "install/running_instance.h"
#include "install/vst3_plugin.h"
#include "uninstall/cleanup_script.h"
#include "uninstall/feedback_request.h"
#include "uninstall/removal.h"
#include "uninstall/uninstall_start.h"

namespace {

// What refuses a removal before anything is removed; 0 when it may go on.
int UnattendedRemovalRefusal() {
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

}  // namespace

int RunWindowlessRemoval() {
  PluginPromptAllowed = false;  // nobody would answer a consent prompt
  // A nonzero code ends the run, which relies on kExitSuccess being 0.
  if (const int refused = UnattendedRemovalRefusal()) return refused;
  // Has to be set before the removal, whose file list is relative to InstallDir.
  InstallDir = RegisteredInstallLocation();
  LogLine(L"registered location: " + InstallDir);
  // The last gate: both refusing verdicts return before anything has been deleted.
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
  // There is no window whose destruction could start the script, so it is started here, after the
  // removal that makes it due.
  StartCleanupScript();
  LogLine(L"cleanup script started");
  return kExitSuccess;
}

void StartUnattendedRemoval(HWND window) {
  // A disabled window gets no mouse or keyboard input; it still draws and runs its timers.
  EnableWindow(window, FALSE);
  if (const int refused = UnattendedRemovalRefusal()) {
    // Set before DestroyWindow, which delivers WM_DESTROY before it returns, so the code is in
    // place by then.
    ExitOutcome = refused;
    DestroyWindow(window);
    return;
  }
  StartUninstall(window);
}

void LogRunStart(const wchar_t* commandLine) {
  LogLine(ConfigGet(L"基本信息", L"name", L"Lirvox") + L" " +
          ConfigGet(L"基本信息", L"version", L"1.0.0.0") + (SetupMode ? L" uninstaller" : L" installer"));
  LogLine(std::wstring(L"command line: ") + (commandLine ? commandLine : L""));
  LogLine(L"Windows: " + OperatingSystemText());
  LogLine(ProcessElevated() ? L"elevated: yes" : L"elevated: no");
}

// Hands the code back unchanged, so a caller can wrap it around the value it returns.
int LoggedExitCode(int code) {
  LogLine(L"exit code " + DecimalText(code));
  return code;
}
