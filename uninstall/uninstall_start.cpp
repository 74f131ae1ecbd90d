/*
 * Decides whether this process may remove the installation, and starts the removal. StartUninstall
 * gathers the facts (registered directory in one spelling, own path, protected folders, elevation,
 * a trial open for deletion) and hands them to JudgeUninstall, whose verdict leads to a notice, an
 * elevated restart or BeginRemoval. Location and protection are judged before rights, so an
 * unverified directory never reaches the consent prompt. The token question, the trial open and
 * the elevated start go through replaceable function pointers.
 */
#include "uninstall/uninstall_start.h"

#include <shellapi.h>
#include <shlobj.h>

#include "app/install_state.h"
#include "app/notices.h"
#include "install/install_dir_path.h"
#include "uninstall/folder_identity.h"
#include "uninstall/path_compare.h"
#include "uninstall/removal.h"

namespace {

constexpr wchar_t kUnverifiedNotice[] = L"无法验证安装目录，已取消卸载";
constexpr wchar_t kElevationNotice[] = L"需要管理员权限才能卸载该安装位置";
constexpr DWORD kRefusalNoticeMs = 4000;

// At least one character stays, so a lone backslash is kept. "C:\" becomes "C:", which
// InstallLocationMatches then turns down as too short.
std::wstring WithoutTrailingBackslashes(std::wstring path) {
  while (path.size() > 1 && path.back() == L'\\') path.pop_back();
  return path;
}

std::wstring ResolveFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  // Anything but S_OK gives an empty string. IsProtectedFolder and AtOrBelowFolder skip empty
  // folders, since an empty prefix would otherwise match every directory.
  if (SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK) return {};
  return path;
}

void Refuse(HWND window, const wchar_t* text) {
  ShowUninstallNotice(text, kRefusalNoticeMs);
  InvalidateRect(window, nullptr, FALSE);
}

// Starts this executable again through the consent prompt, owned by `window` so the prompt
// comes to the front over it; false when it did not start (also when the user declined).
bool RestartElevated(HWND window) {
  const std::wstring self = OwnExecutablePath();
  if (self.empty()) return false;
  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof(info);
  // The caller destroys its window as soon as this succeeds, so the launch must be complete before
  // the call returns.
  info.fMask = SEE_MASK_NOASYNC;
  info.hwnd = window;
  info.lpVerb = L"runas";
  // Only a pointer is stored: `self` has to outlive the ElevatedStart call.
  info.lpFile = self.c_str();
  info.lpParameters = L"/uninstall /elevated";
  info.nShow = SW_SHOWNORMAL;
  return ElevatedStart(&info) != FALSE;
}

}  // namespace

bool (*ElevationQuery)() = ProcessElevated;
DeleteAccess (*DeleteAccessQuery)(const std::wstring& path) = TryDeleteAccess;
BOOL(WINAPI* ElevatedStart)(SHELLEXECUTEINFOW* info) = ShellExecuteExW;

bool InstallLocationMatches(const std::wstring& directory, const std::wstring& ownPath,
                            const std::function<bool(const std::wstring&)>& exists) {
  const std::wstring dir = WithoutTrailingBackslashes(directory);
  // The length test comes first and makes dir[1] valid. The shortest directory accepted has four
  // characters, such as "C:\a"; a bare drive fails, and so does a path with wildcards, which
  // cannot name one folder.
  if (dir.size() < 4 || dir[1] != L':' || dir.find(L'\\') == std::wstring::npos ||
      dir.find_first_of(L"*?") != std::wstring::npos)
    return false;
  const std::wstring candidate = dir + L"\\uninstall.exe";
  if (!exists(candidate)) return false;
  return !ownPath.empty() && SameIgnoringCase(ownPath, candidate);
}

bool CheckInstallLocation(const std::wstring& directory) {
  const std::wstring dir = NormalisedLocation(directory);
  if (dir.empty()) return false;
  return InstallLocationMatches(dir, NormalisedLocation(OwnExecutablePath()), [](const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  });
}

bool AtOrBelowFolder(const std::wstring& directory, const std::wstring& folder) {
  if (folder.empty()) return false;
  const std::wstring trimmed = WithoutTrailingBackslashes(folder);
  // The character after the prefix decides. For "C:\Program Files" n is 16: "C:\Program Files\App"
  // has a backslash at index 16 and matches, "C:\Program Files Extra" has a blank there and does
  // not.
  const size_t n = trimmed.size();
  if (directory.size() < n || !SameIgnoringCase(directory.substr(0, n), trimmed)) return false;
  return directory.size() == n || directory[n] == L'\\';
}

std::vector<std::wstring> ProtectedFolders() {
  std::vector<std::wstring> folders;
  for (int csidl : {CSIDL_WINDOWS, CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86, CSIDL_COMMON_APPDATA,
                    CSIDL_PROFILE}) {
    const std::wstring resolved = ResolveFolder(csidl);
    const std::wstring normalised = NormalisedLocation(resolved);
    // One entry is pushed for each id, even an empty one, because JudgeUninstall finds the
    // administrators' folders by their index. A path that cannot be normalised stays in the list
    // as the system gave it.
    folders.push_back(normalised.empty() ? resolved : normalised);
  }
  return folders;
}

bool IsProtectedFolder(const std::wstring& directory, const std::vector<std::wstring>& folders,
                       SameFolderQuery sameFolder) {
  // "C:\Program Files\" names the same folder as "C:\Program Files": compared without the
  // trailing separators, or a registration written with one would empty a system folder.
  const std::wstring dir = WithoutTrailingBackslashes(directory);
  // Only the folders themselves are refused, not what lies below them: "C:\Program Files" is
  // protected, "C:\Program Files\App" is not. The text comparison comes first, and identity is
  // asked only when it fails.
  for (const std::wstring& folder : folders) {
    if (folder.empty()) continue;
    if (SameIgnoringCase(dir, WithoutTrailingBackslashes(folder))) return true;
    if (sameFolder && sameFolder(dir, folder)) return true;
  }
  return false;
}

UninstallVerdict JudgeUninstall(const std::wstring& directory, bool locationMatches,
                                const std::vector<std::wstring>& folders, bool elevated,
                                DeleteAccess access, SameFolderQuery sameFolder) {
  // This test has to stay first: neither elevation nor a successful trial open may override a
  // wrong or protected directory.
  if (!locationMatches || IsProtectedFolder(directory, folders, sameFolder))
    return UninstallVerdict::kUnverified;
  if (elevated || access == DeleteAccess::kAllowed) return UninstallVerdict::kRemove;
  if (access == DeleteAccess::kDenied) return UninstallVerdict::kNeedsElevation;
  // Reached only with kUnknown and without elevation. The index limit leaves out the last entry,
  // the user profile: a directory below Program Files asks for elevation, one below the profile is
  // removed directly.
  for (size_t i = 0; i < kAdminFolderCount && i < folders.size(); ++i)
    if (AtOrBelowFolder(directory, folders[i])) return UninstallVerdict::kNeedsElevation;
  return UninstallVerdict::kRemove;
}

DeleteAccess TryDeleteAccess(const std::wstring& path) {
  // DELETE is only the access asked for. Without a delete-on-close flag or a disposition call,
  // closing the handle leaves the file in place.
  HANDLE file = CreateFileW(path.c_str(), DELETE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return DeleteAccess::kAllowed;
  }
  return GetLastError() == ERROR_ACCESS_DENIED ? DeleteAccess::kDenied : DeleteAccess::kUnknown;
}

bool ProcessElevated() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  TOKEN_ELEVATION elevation = {};
  DWORD size = 0;
  // An administrator's filtered token under User Account Control also reads as not elevated, so
  // membership of the group alone does not count.
  const bool read = GetTokenInformation(token, TokenElevation, &elevation, sizeof(elevation),
                                        &size) != FALSE;
  CloseHandle(token);
  return read && elevation.TokenIsElevated != 0;
}

std::wstring OwnExecutablePath() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  // A path that does not fit is cut and answered with the buffer size, 260. The longest path
  // accepted is therefore 259 characters plus the terminator; a cut one must not be compared or
  // launched.
  if (length < 1 || length > MAX_PATH - 1) return {};
  return std::wstring(path, length);
}

void StartUninstall(HWND window) {
  // Every comparison is made on the one spelling of the registered directory; a text that has
  // none (a network or device path) cannot be this uninstaller's directory.
  const std::wstring dir = NormalisedLocation(InstallDir);
  // All facts are collected before the verdict, also when `dir` is empty. In that case the
  // location counts as not matching, and the verdict is kUnverified whatever the other answers
  // are.
  const UninstallVerdict verdict =
      JudgeUninstall(dir, !dir.empty() && CheckInstallLocation(InstallDir), ProtectedFolders(),
                     ElevationQuery(), DeleteAccessQuery(dir + L"\\uninstall.exe"),
                     OpensAsSameFolder);
  switch (verdict) {
    case UninstallVerdict::kUnverified:
      Refuse(window, kUnverifiedNotice);
      return;
    case UninstallVerdict::kNeedsElevation:
      // The elevated copy goes through the pages again and removes; this one removes nothing.
      if (RestartElevated(window)) {
        // `window` is no longer valid after this, so nothing may follow that uses it.
        DestroyWindow(window);
      } else {
        Refuse(window, kElevationNotice);
      }
      return;
    case UninstallVerdict::kRemove:
      BeginRemoval(window);
      return;
  }
}
