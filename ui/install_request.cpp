#include "ui/install_request.h"

#include <shlobj.h>

#include <cwctype>

#include "app/config.h"
#include "app/hit_rects.h"
#include "app/install_state.h"
#include "app/notices.h"
#include "install/install_dir_path.h"
#include "install/registration.h"
#include "install/running_instance.h"
#include "payload/release_manifest.h"
#include "ui/options_panel.h"
#include "ui/request_install.h"
#include "uninstall/earlier_installation.h"

namespace {

constexpr size_t kPathLimit = 260;
// SHCreateDirectoryExW takes at most 248 characters, its terminating zero included.
constexpr size_t kFolderLimit = 248;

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

InstallRefusal CheckInstallRequest(bool agreed, const std::wstring& typed,
                                   const InstallProbes& probes, std::wstring* accepted) {
  if (!agreed) return InstallRefusal::NoAgreement;
  if (!DriveExists(InstallDriveLetter(typed), probes.logicalDrives()))
    return InstallRefusal::MissingDrive;
  // Windows would open "D:/Games/Lirvox." as "D:\Games\Lirvox"; stored as typed it would never
  // equal the paths the system reports later (the uninstaller's own, a running image).
  const std::wstring dir = NormalisedInstallDir(typed, probes.fullPath(typed));
  if (dir.empty()) return InstallRefusal::DirectoryChangesMeaning;
  if (accepted) *accepted = dir;
  if (!CreatedOrExisting(probes.createDirectory(dir))) return InstallRefusal::DirectoryNotCreatable;
  // Every release file must stay addressable below MAX_PATH once joined to the directory, and
  // its deepest folder must still be creatable, or the unpacking would fail half-way.
  if (dir.size() + 1 + probes.longestReleaseEntry() >= kPathLimit)
    return InstallRefusal::PathTooLong;
  const size_t folder = probes.longestReleaseFolder();
  if (folder > 0 && dir.size() + 1 + folder >= kFolderLimit) return InstallRefusal::PathTooLong;
  if (probes.productRunning()) return InstallRefusal::ProductRunning;
  return InstallRefusal::None;
}

std::wstring RefusalText(InstallRefusal refusal, const std::wstring& dir, const std::wstring& name) {
  switch (refusal) {
    case InstallRefusal::NoAgreement:
      return L"请先勾选安装说明必看协议";
    case InstallRefusal::MissingDrive:
      return L"电脑没有" + std::wstring(1, InstallDriveLetter(dir)) + L"盘请修改";
    case InstallRefusal::DirectoryChangesMeaning:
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
         refusal == InstallRefusal::DirectoryChangesMeaning ||
         refusal == InstallRefusal::DirectoryNotCreatable || refusal == InstallRefusal::PathTooLong;
}

InstallProbes SystemInstallProbes(HWND window) {
  InstallProbes probes;
  probes.logicalDrives = [] { return GetLogicalDrives(); };
  probes.fullPath = [](const std::wstring& dir) { return SystemFullPath(dir); };
  probes.createDirectory = [window](const std::wstring& dir) {
    return SHCreateDirectoryExW(window, dir.c_str(), nullptr);
  };
  probes.longestReleaseEntry = [] { return LongestReleaseEntry(); };
  probes.longestReleaseFolder = [] { return LongestReleaseFolder(); };
  // A running copy keeps its image mapped, so its file cannot be opened for writing.
  probes.productRunning = [] { return MainProgramLocked(); };
  return probes;
}

void PressInstallButton(HWND window) {
  std::wstring accepted;
  const InstallRefusal refusal =
      CheckInstallRequest(LicenseAgreed, InstallDir, SystemInstallProbes(window), &accepted);
  // The field shows, and everything later uses, the one spelling that was judged.
  if (!accepted.empty()) InstallDir = accepted;
  const std::wstring name = ConfigGet(L"基本信息", L"name", L"Lirvox");
  if (refusal == InstallRefusal::None) {
    // The earlier installation's list is read before anything of the new one is written: the
    // install job replaces its "uninstall.exe" and its registration.
    if (PayloadState.load() == 0) NoteEarlierInstallation(RegisteredInstallLocation(), InstallDir);
    if (!EarlierInstallationRunning()) {
      RequestInstall(window);
      return;
    }
    // Its files would be removed (or replaced) under the running program.
    ShowInstallNotice(RefusalText(InstallRefusal::ProductRunning, InstallDir, name) + L"：" +
                      PreviousInstallation.location);
    InvalidateRect(window, nullptr, FALSE);
    return;
  }
  const std::wstring text = RefusalText(refusal, InstallDir, name);
  if (RefusalConcernsDirectory(refusal)) {
    ShowDirectoryNotice(window, text);
    return;
  }
  ShowInstallNotice(text);
  if (refusal == InstallRefusal::NoAgreement) DirFieldAttentionUntil = GetTickCount() + 1400;
  InvalidateRect(window, nullptr, FALSE);
}
