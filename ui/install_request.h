// The press on the install button: the checks that may refuse it, then RequestInstall.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "install/disk_space.h"

enum class InstallRefusal {
  None,
  NoAgreement,
  MissingDrive,
  DirectoryChangesMeaning,
  NotEnoughSpace,
  DirectoryNotCreatable,
  PathTooLong,
  ProductRunning,
};

// What the checks ask of the system, each only when the checks before it passed (creating the
// directory is a side effect).
struct InstallProbes {
  std::function<DWORD()> logicalDrives;                              // GetLogicalDrives
  std::function<std::wstring(const std::wstring& dir)> fullPath;      // GetFullPathNameW, or ""
  std::function<DiskSpace(const std::wstring& dir)> diskSpace;        // InstallDiskSpace
  std::function<int(const std::wstring& dir)> createDirectory;        // SHCreateDirectoryExW result
  std::function<size_t()> longestReleaseEntry;
  std::function<size_t()> longestReleaseFolder;
  std::function<bool()> productRunning;
};

// Upper-cased first character of the directory, 'D' for an empty one.
wchar_t InstallDriveLetter(const std::wstring& dir);
// Whether `letter` is A-Z and its bit is set in a GetLogicalDrives mask.
bool DriveExists(wchar_t letter, DWORD drives);

// The first refusal of an install request, in the order the user has to fix them. The directory
// is brought into the system's own spelling before anything is created (NormalisedInstallDir);
// from then on every check judges that form, which lands in *accepted when one is given. The
// space is judged before the directory is made, so a release that does not fit writes nothing;
// its figures land in *space.
InstallRefusal CheckInstallRequest(bool agreed, const std::wstring& dir, const InstallProbes& probes,
                                   std::wstring* accepted = nullptr, DiskSpace* space = nullptr);

// The notice of a refusal; `name` is the configured product name, `space` the figures of a
// release that does not fit.
std::wstring RefusalText(InstallRefusal refusal, const std::wstring& dir, const std::wstring& name,
                         const DiskSpace& space = {});
// Refusals caused by the directory open the options panel so its field can be corrected.
bool RefusalConcernsDirectory(InstallRefusal refusal);

// The probes of the running system for the window `window`.
InstallProbes SystemInstallProbes(HWND window);

// The install button was pressed on the welcome page.
void PressInstallButton(HWND window);
