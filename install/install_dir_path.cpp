#include "install/install_dir_path.h"

#include <windows.h>

#include <cwctype>
#include <vector>

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// "X:\" or "X:/" at the start.
bool IsDriveAbsolute(const std::wstring& path) {
  return path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == L':' && IsSeparator(path[2]);
}

// The folder names after the drive, without the empty and "." ones that only spell the path.
std::vector<std::wstring> Folders(const std::wstring& path) {
  std::vector<std::wstring> folders;
  std::wstring part;
  for (size_t i = 3; i <= path.size(); ++i) {
    if (i == path.size() || IsSeparator(path[i])) {
      if (!part.empty() && part != L".") folders.push_back(part);
      part.clear();
    } else {
      part += path[i];
    }
  }
  return folders;
}

}  // namespace

std::wstring WithoutTrailingSeparators(const std::wstring& path) {
  size_t end = path.size();
  while (end > 0 && IsSeparator(path[end - 1])) --end;
  if (end == path.size()) return path;
  if (end == 0) return L"\\";
  if (end == 2 && path[1] == L':') return path.substr(0, 2) + L"\\";
  return path.substr(0, end);
}

std::wstring JoinInstallPath(const std::wstring& dir, const std::wstring& name) {
  if (!dir.empty() && IsSeparator(dir.back())) return dir + name;
  return dir + L"\\" + name;
}

std::wstring NormalisedInstallDir(const std::wstring& typed, const std::wstring& full) {
  if (!IsDriveAbsolute(typed) || !IsDriveAbsolute(full) || full[2] != L'\\') return {};
  if (towupper(typed[0]) != towupper(full[0])) return {};
  const std::vector<std::wstring> typedFolders = Folders(typed);
  for (const std::wstring& folder : typedFolders)
    if (folder == L"..") return {};
  // A folder name of dots or blanks alone vanishes from the full path: that is another folder.
  if (Folders(full).size() != typedFolders.size()) return {};
  return WithoutTrailingSeparators(full);
}

std::wstring SystemFullPath(const std::wstring& path) {
  if (path.empty()) return {};
  const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return {};
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return {};
  full.resize(length);
  return full;
}

std::wstring SystemLongPath(const std::wstring& path) {
  if (path.empty()) return {};
  const DWORD needed = GetLongPathNameW(path.c_str(), nullptr, 0);
  if (needed == 0) return {};
  std::wstring full(needed, L'\0');
  const DWORD length = GetLongPathNameW(path.c_str(), full.data(), needed);
  if (length == 0 || length >= needed) return {};
  full.resize(length);
  return full;
}

std::wstring NormalisedLocation(const std::wstring& path) {
  const std::wstring full = NormalisedInstallDir(path, SystemFullPath(path));
  if (full.empty()) return {};
  // The long form names the same object; it is taken only when it is still a plain path.
  const std::wstring longForm = SystemLongPath(full);
  const std::wstring spelled = NormalisedInstallDir(longForm, longForm);
  return spelled.empty() ? full : spelled;
}
