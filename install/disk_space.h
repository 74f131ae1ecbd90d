// Whether the release fits on the volume of the installation directory, asked before anything
// is written.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

struct DiskSpace {
  uint64_t needed = 0;
  uint64_t available = 0;  // to this user; UINT64_MAX when the system could not say
};

// What an installation takes on its volume: the release's unpacked bytes and the uninstaller,
// plus up to one cluster lost at the end of each file and one more for the folders' entries.
// An upgrade needs the same: the files it replaces are only moved aside on that volume and keep
// their space until the new release stands.
uint64_t InstallSpaceNeeded(uint64_t releaseBytes, uint64_t fileCount, uint64_t uninstallerBytes,
                            uint64_t clusterBytes);

// The folder whose volume `dir` will live on: `dir` itself or its nearest parent that exists.
// `exists` answers for one path; "" when not even the root exists.
std::wstring NearestExistingFolder(const std::wstring& dir, bool (*exists)(const std::wstring&));

// The notice naming both figures: "磁盘空间不足：需要 1.2 GB，可用 0.8 GB", in MB below 1 GB.
// The need is rounded up and the free space down, so the figures never look equal.
std::wstring DiskSpaceText(const DiskSpace& space);

// The space available to the caller on the volume of `folder` (GetDiskFreeSpaceExW) and its
// cluster size (GetDiskFreeSpaceW of its root); tests put in a volume of their own.
extern BOOL (*VolumeSpaceQuery)(const std::wstring& folder, ULARGE_INTEGER* available,
                                DWORD* clusterBytes);

// The need of this installer's release and the free space where `dir` goes.
DiskSpace InstallDiskSpace(const std::wstring& dir);
