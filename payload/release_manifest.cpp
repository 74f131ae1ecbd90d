/*
 * Reads the configured release list, splits it into relative paths and compares it with the files
 * on disk. CheckReleaseManifest refills the three globals and stops at the first bad entry,
 * leaving its reason in InstallError. The two Longest functions read the list afresh, so they need
 * no earlier check. InstallDir must be set before the check, as the full paths are built from it.
 */
#include "payload/release_manifest.h"

#include <windows.h>

#include "app/build_settings.h"
#include "app/config.h"
#include "app/install_state.h"
#include "payload/device_names.h"

std::vector<ReleaseRecord> ReleaseManifest;
uint64_t ReleaseManifestCount = 0;
uint64_t ReleaseManifestTotal = 0;

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }
bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

std::wstring Trim(const std::wstring& text) {
  size_t first = 0, last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

std::wstring ReleaseListText() { return ConfigGet(L"发布", L"files", L""); }

}  // namespace

std::vector<std::wstring> SplitReleaseList(const std::wstring& text) {
  std::vector<std::wstring> entries;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(L',', start);
    // With no comma left the count is npos, which takes the rest of the text. "a, b," gives "a",
    // "b" and an empty entry, and an empty text gives one empty entry, so the result has at least
    // one.
    entries.push_back(Trim(text.substr(start, comma == std::wstring::npos ? comma : comma - start)));
    if (comma == std::wstring::npos) return entries;
    start = comma + 1;
  }
}

bool IsSafeRelativePath(const std::wstring& path) {
  // Refusing ":" rules out drive letters and alternate data streams alike.
  if (path.empty() || path.find(L':') != std::wstring::npos || IsSeparator(path[0])) return false;
  size_t start = 0;
  for (;;) {
    size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    std::wstring component = path.substr(start, end - start);
    // A doubled or trailing separator shows up here as an empty component: "a\" yields "a", then
    // "".
    if (component.empty() || component == L"." || component == L"..") return false;
    if (IsDeviceName(component)) return false;  // would open a device, not a file
    if (end == path.size()) return true;
    start = end + 1;
  }
}

bool CheckReleaseManifest() {
  // Starts from nothing, so a repeated check does not add to the last one. After a failure the
  // records before the failing entry remain; only a true result makes the list complete.
  ReleaseManifest.clear();
  ReleaseManifestCount = 0;
  ReleaseManifestTotal = 0;

  for (const std::wstring& entry : SplitReleaseList(ReleaseListText())) {
    if (entry.empty()) {
      InstallError = L"发布文件清单包含空项。";
      return false;
    }
    if (!IsSafeRelativePath(entry)) {
      InstallError = L"发布文件清单路径无效：" + entry;
      return false;
    }
    std::wstring fullPath = InstallDir + L"\\" + entry;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(fullPath.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      InstallError = L"安装包载荷缺失：" + entry;
      return false;
    }
    uint64_t size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    ReleaseManifest.push_back({fullPath, entry, size});
    ReleaseManifestTotal += size;
    ++ReleaseManifestCount;
  }

  // Compares the number of entries, not of distinct files: a path listed twice counts twice.
  if (ReleaseManifestCount != ReleaseFileCount) {
    InstallError = L"发布文件清单与安装包载荷数量不一致。";
    return false;
  }
  return true;
}

size_t LongestReleaseEntry() {
  size_t longest = 0;
  for (const std::wstring& entry : SplitReleaseList(ReleaseListText()))
    if (entry.size() > longest) longest = entry.size();
  return longest;
}

size_t LongestReleaseFolder() {
  size_t longest = 0;
  for (const std::wstring& entry : SplitReleaseList(ReleaseListText())) {
    // The separator's index is the length of the text before it: 7 for "bin\x64\a.dll".
    const size_t last = entry.find_last_of(L"\\/");
    if (last != std::wstring::npos && last > longest) longest = last;
  }
  return longest;
}
