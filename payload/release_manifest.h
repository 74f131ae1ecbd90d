// The release file list of the configuration (`files` in [发布]) and its check against what the
// payload job wrote into InstallDir.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ReleaseRecord {
  std::wstring fullPath;      // InstallDir + "\" + relativePath
  std::wstring relativePath;  // the trimmed list entry
  uint64_t size;              // bytes, when the check ran
};

// Rebuilt by every CheckReleaseManifest.
extern std::vector<ReleaseRecord> ReleaseManifest;
extern uint64_t ReleaseManifestCount;
extern uint64_t ReleaseManifestTotal;

// Every listed file must exist in InstallDir and the entries must number ReleaseFileCount.
// On failure InstallError holds the reason and the result is false.
bool CheckReleaseManifest();

// Length of the longest trimmed entry in UTF-16 code units; 0 when there is none.
size_t LongestReleaseEntry();
// Length of the longest folder part of an entry (the text before its last "\" or "/"); 0 when
// every file lies at the top.
size_t LongestReleaseFolder();

// A relative path that stays below the folder it is joined to and names files there: not empty,
// no ":", no leading separator, no empty, "." or ".." component ("\" and "/" both separate), and
// no component that Windows opens as a device (IsDeviceName). Every relative name the installer
// and the uninstaller accept, from the release list or from the archive, passes this rule.
bool IsSafeRelativePath(const std::wstring& path);

// The list text split at every "," with blanks and tabs trimmed from each segment.
std::vector<std::wstring> SplitReleaseList(const std::wstring& text);
