/*
 * Picks the starting directory by running the registered one through CheckInstallRequest, with
 * probes that leave the disk as it is, and falls back to the configured default on any refusal.
 */
#include "ui/previous_location.h"

#include <windows.h>

#include "install/install_dir_path.h"
#include "payload/release_manifest.h"

std::wstring StartingInstallDir(const std::wstring& configuredDefault,
                                const std::wstring& registered, const InstallProbes& probes) {
  if (registered.empty()) return configuredDefault;
  std::wstring accepted;
  if (CheckInstallRequest(true, registered, probes, &accepted) != InstallRefusal::None)
    return configuredDefault;
  return accepted;
}

InstallProbes ExistingFolderProbes() {
  InstallProbes probes;
  probes.logicalDrives = [] { return GetLogicalDrives(); };
  probes.fullPath = [](const std::wstring& dir) { return SystemFullPath(dir); };
  // Whether the release fits is asked when the install button is pressed.
  probes.diskSpace = [](const std::wstring&) { return DiskSpace{}; };
  // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so it must be ruled out
  // before that bit is tested. A plain file at the path is reported like a missing one.
  probes.createDirectory = [](const std::wstring& dir) {
    const DWORD attributes = GetFileAttributesW(dir.c_str());
    const bool folder =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    return folder ? ERROR_ALREADY_EXISTS : ERROR_PATH_NOT_FOUND;
  };
  probes.longestReleaseEntry = [] { return LongestReleaseEntry(); };
  probes.longestReleaseFolder = [] { return LongestReleaseFolder(); };
  probes.productRunning = [] { return false; };
  return probes;
}
