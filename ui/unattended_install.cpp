#include "ui/unattended_install.h"

#include "app/config.h"
#include "app/exit_codes.h"
#include "app/hit_rects.h"
#include "app/install_state.h"
#include "app/setup_log.h"
#include "app/setup_switches.h"
#include "install/install_job.h"
#include "install/install_options.h"
#include "install/registration.h"
#include "install/vst3_plugin.h"
#include "payload/unpack_job.h"
#include "ui/main_window.h"
#include "ui/role_screens.h"
#include "ui/request_install.h"
#include "ui/unattended_end.h"
#include "uninstall/earlier_installation.h"

namespace {

// The switches' choices, then the same checks as a press on the install button with the
// agreement given; 0 when the installation may start.
int PrepareUnattendedInstall(HWND window) {
  CreateDesktopShortcut = !Switches.noDesktop;
  InstallVst3 = !Switches.noVst3;
  LicenseAgreed = true;
  if (Switches.dirGiven) InstallDir = Switches.dir;
  std::wstring accepted;
  DiskSpace space;
  const InstallRefusal refusal =
      CheckInstallRequest(true, InstallDir, SystemInstallProbes(window), &accepted, &space);
  if (!accepted.empty()) InstallDir = accepted;
  LogLine(L"installation directory: " + InstallDir);
  const std::wstring name = ConfigGet(L"基本信息", L"name", L"Lirvox");
  if (refusal != InstallRefusal::None)
    return EndUnattendedInstall(window, RefusalExitCode(refusal),
                                RefusalText(refusal, InstallDir, name, space));
  NoteEarlierInstallation(RegisteredInstallLocation(), InstallDir);
  if (EarlierInstallationRunning())
    return EndUnattendedInstall(window, kExitProductRunning,
                                RefusalText(InstallRefusal::ProductRunning, InstallDir, name));
  return kExitSuccess;
}

}  // namespace

int RunWindowlessInstall() {
  PluginPromptAllowed = false;  // nobody would answer a consent prompt
  InstallDir = DefaultInstallDir(ConfigGet(L"基本信息", L"install_root", L"D:\\沃澜网络"),
                                 ConfigGet(L"基本信息", L"install_dir", L"Lirvox"));
  if (Installer) Installer->choosePlace();
  if (const int refused = PrepareUnattendedInstall(nullptr)) return refused;
  // Both jobs on this thread: nothing waits for them but the process.
  InstallRequested.exchange(1);
  PayloadPresent = PayloadResourcePresent();
  PayloadJob(nullptr);
  if (PayloadState.load() != 1)
    return EndUnattendedInstall(nullptr, InstallFailureExitCode(), L"安装包内部数据异常");
  InstallJob(nullptr);
  if (!InstallDone) return EndUnattendedInstall(nullptr, InstallFailureExitCode(), InstallError);
  RemoveEarlierLeftovers(InstallDir, ConfigGet(L"发布", L"files", L""));
  return kExitSuccess;
}

int RefusalExitCode(InstallRefusal refusal) {
  if (refusal == InstallRefusal::ProductRunning) return kExitProductRunning;
  return refusal == InstallRefusal::NotEnoughSpace ? kExitDiskFull : kExitFailed;
}

void StartUnattendedInstall(HWND window) {
  // A disabled window gets no mouse or keyboard input; it still draws and runs its timers.
  EnableWindow(window, FALSE);
  if (PrepareUnattendedInstall(window) != kExitSuccess) return;
  RequestInstall(window);
}
