#include "ui/install_request.h"

#include <shlobj.h>

#include <cwctype>

#include "app/config.h"
#include "install/install_state.h"
#include "install/request_install.h"
#include "install/running_instance.h"
#include "payload/release_manifest.h"
#include "ui/hit_areas.h"
#include "ui/notices.h"
#include "ui/options_panel.h"

namespace {

constexpr size_t kPathLimit = 260;

bool CreatedOrExisting(int result) {
  return result == ERROR_SUCCESS || result == ERROR_FILE_EXISTS || result == ERROR_ALREADY_EXISTS;
}

}  // namespace

wchar_t InstallDriveLetter(const std::wstring& dir) {
  return dir.empty() ? L'D' : static_cast<wchar_t>(towupper(dir[0]));
}

bool DriveExists(wchar_t letter, DWORD drives) {
  return letter >= L'A' && letter <= L'Z' && (drives >> (letter - L'A') & 1) != 0;
}

InstallRefusal CheckInstallRequest(bool agreed, const std::wstring& dir,
                                   const InstallProbes& probes) {
  if (!agreed) return InstallRefusal::NoAgreement;
  if (!DriveExists(InstallDriveLetter(dir), probes.logicalDrives()))
    return InstallRefusal::MissingDrive;
  if (!CreatedOrExisting(probes.createDirectory(dir))) return InstallRefusal::DirectoryNotCreatable;
  // Every release file must stay addressable below MAX_PATH once joined to the directory.
  if (dir.size() + 1 + probes.longestReleaseEntry() >= kPathLimit)
    return InstallRefusal::PathTooLong;
  if (probes.productRunning()) return InstallRefusal::ProductRunning;
  return InstallRefusal::None;
}

std::wstring RefusalText(InstallRefusal refusal, const std::wstring& dir, const std::wstring& name) {
  switch (refusal) {
    case InstallRefusal::NoAgreement:
      return L"请先勾选安装说明必看协议";
    case InstallRefusal::MissingDrive:
      return L"电脑没有" + std::wstring(1, InstallDriveLetter(dir)) + L"盘请修改";
    case InstallRefusal::DirectoryNotCreatable:
      return L"无法创建安装目录，请修改";
    case InstallRefusal::PathTooLong:
      return L"安装路径过长，请改选更短的目录";
    case InstallRefusal::ProductRunning:
      return name + L"正在运行，请先关闭后再安装";
    case InstallRefusal::None:
      break;
  }
  return {};
}

bool RefusalConcernsDirectory(InstallRefusal refusal) {
  return refusal == InstallRefusal::MissingDrive ||
         refusal == InstallRefusal::DirectoryNotCreatable || refusal == InstallRefusal::PathTooLong;
}

InstallProbes SystemInstallProbes(HWND window) {
  InstallProbes probes;
  probes.logicalDrives = [] { return GetLogicalDrives(); };
  probes.createDirectory = [window](const std::wstring& dir) {
    return SHCreateDirectoryExW(window, dir.c_str(), nullptr);
  };
  probes.longestReleaseEntry = [] { return LongestReleaseEntry(); };
  // A running copy keeps its image mapped, so its file cannot be opened for writing.
  probes.productRunning = [] { return MainProgramLocked(); };
  return probes;
}

void PressInstallButton(HWND window) {
  const InstallRefusal refusal =
      CheckInstallRequest(LicenseAgreed, InstallDir, SystemInstallProbes(window));
  if (refusal == InstallRefusal::None) {
    RequestInstall(window);
    return;
  }
  const std::wstring text =
      RefusalText(refusal, InstallDir, ConfigGet(L"基本信息", L"name", L"Lirvox"));
  if (RefusalConcernsDirectory(refusal)) {
    ShowDirectoryNotice(window, text);
    return;
  }
  ShowInstallNotice(text);
  if (refusal == InstallRefusal::NoAgreement) DirFieldAttentionUntil = GetTickCount() + 1400;
  InvalidateRect(window, nullptr, FALSE);
}
