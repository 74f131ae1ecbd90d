#include "ui/installer_screens.h"

#include <string>

#include "app/hit_rects.h"
#include "app/install_state.h"
#include "app/ui_state.h"
#include "install/registration.h"
#include "render/license_page.h"
#include "render/welcome_page.h"
#include "ui/finish_page.h"
#include "ui/install_request.h"
#include "ui/installer_input.h"
#include "ui/options_panel.h"
#include "ui/options_panel_draw.h"
#include "ui/previous_location.h"
#include "ui/progress_page.h"

namespace {

void ChoosePlace() {
  // Upgrades go where the product already is, unless that place is gone or now refused.
  InstallDir = StartingInstallDir(InstallDir, RegisteredInstallLocation(), ExistingFolderProbes());
}

// A default directory on a missing drive opens the options panel with a notice.
void CheckStartupDrive(HWND window) {
  const wchar_t letter = InstallDriveLetter(InstallDir);
  if (DriveExists(letter, GetLogicalDrives())) return;
  ShowDirectoryNotice(window, L"电脑没有" + std::wstring(1, letter) + L"盘请修改");
}

void DrawInstallerScreens() {
  switch (UiState) {
    case 0: DrawWelcomePage(); break;
    case 1: DrawProgressPage(); break;
    case 2: DrawFinishPage(); break;
    default: break;
  }
  DrawOptionsPanel();
  if (LicenseOpen) DrawLicensePage();
}

const InstallerScreens kInstallerScreens = {ChoosePlace, CheckStartupDrive, DrawInstallerScreens,
                                            PressInstallerScreen, InstallerMessage};

}  // namespace

void UseInstallerScreens() { Installer = &kInstallerScreens; }
