#include "uninstall/earlier_installation.h"

#include <windows.h>

#include "app/config.h"
#include "app/resources.h"
#include "install/install_dir_path.h"
#include "payload/release_manifest.h"
#include "uninstall/path_compare.h"
#include "uninstall/removal.h"
#include "uninstall/uninstall_start.h"

EarlierInstallation PreviousInstallation;

namespace {

// How the uninstaller trims the registered location before it joins "\uninstall.exe".
std::wstring WithoutTrailingBackslashes(std::wstring path) {
  while (path.size() > 1 && path.back() == L'\\') path.pop_back();
  return path;
}

std::wstring WithBackslashes(std::wstring path) {
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  return path;
}

bool IsLink(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool FileExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool FolderIdentity(const std::wstring& path, BY_HANDLE_FILE_INFORMATION* info) {
  HANDLE folder = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return false;
  const bool read = GetFileInformationByHandle(folder, info) != FALSE;
  CloseHandle(folder);
  return read;
}

}  // namespace

EarlierInstall JudgeEarlierInstallation(const std::wstring& registered,
                                        const std::wstring& installDir,
                                        const std::function<bool(const std::wstring&)>& exists,
                                        const std::vector<std::wstring>& protectedFolders,
                                        bool sameFolderOnDisk) {
  if (registered.empty()) return EarlierInstall::kNone;
  // The uninstaller's own rule, as if it ran from the registered location: anything it would
  // refuse to remove is no installation of ours to clean up either.
  const std::wstring location = WithoutTrailingBackslashes(registered);
  const bool matches = InstallLocationMatches(registered, location + L"\\uninstall.exe", exists);
  if (JudgeUninstall(location, matches, protectedFolders, true, DeleteAccess::kAllowed) !=
      UninstallVerdict::kRemove)
    return EarlierInstall::kNone;

  const std::wstring earlier = WithoutTrailingSeparators(registered);
  const std::wstring now = WithoutTrailingSeparators(installDir);
  if (SameIgnoringCase(earlier, now)) return EarlierInstall::kInPlace;
  // Removing "the other copy" there would remove the files just installed.
  if (sameFolderOnDisk || AtOrBelowFolder(earlier, now) || AtOrBelowFolder(now, earlier))
    return EarlierInstall::kNone;
  return EarlierInstall::kElsewhere;
}

bool SameReleaseEntry(const std::wstring& a, const std::wstring& b) {
  return SameIgnoringCase(WithBackslashes(a), WithBackslashes(b));
}

std::vector<std::wstring> StaleEntries(const std::vector<std::wstring>& earlierList,
                                       const std::vector<std::wstring>& newEntries) {
  std::vector<std::wstring> stale;
  for (const std::wstring& entry : earlierList) {
    if (SameIgnoringCase(entry, L"uninstall.exe")) continue;
    bool listed = false;
    for (const std::wstring& current : newEntries)
      if (SameReleaseEntry(entry, current)) listed = true;
    if (!listed) stale.push_back(entry);
  }
  return stale;
}

bool ReadInstalledReleaseList(const std::wstring& uninstaller, std::wstring* files) {
  const std::string bytes = RcDataOfFile(uninstaller, kConfigResource);
  if (bytes.size() < sizeof(wchar_t)) return false;
  std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
  bytes.copy(reinterpret_cast<char*>(text.data()), text.size() * sizeof(wchar_t));
  *files = ConfigLookup(text, L"发布", L"files", L"");
  return true;
}

std::vector<std::wstring> DeleteListedFiles(const std::wstring& base,
                                            const std::vector<std::wstring>& entries) {
  std::vector<std::wstring> deleted;
  for (const std::wstring& entry : entries) {
    // A folder on the way that is a link would lead the deletion out of the directory.
    if (!IsSafeRelativePath(entry) || PathCrossesLink(base, entry, false)) continue;
    if (DeleteFileW((base + L"\\" + entry).c_str())) deleted.push_back(entry);
  }
  return deleted;
}

void RemoveEmptyFolders(const std::wstring& base, const std::vector<std::wstring>& folders) {
  // RemoveDirectoryW takes only empty folders; a link is no folder of ours to remove.
  for (const std::wstring& folder : folders)
    if (IsSafeRelativePath(folder) && !PathCrossesLink(base, folder, true))
      RemoveDirectoryW((base + L"\\" + folder).c_str());
}

bool SameFolderOnDisk(const std::wstring& a, const std::wstring& b) {
  BY_HANDLE_FILE_INFORMATION first, second;
  if (!FolderIdentity(a, &first) || !FolderIdentity(b, &second)) return true;
  return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

void NoteEarlierInstallation(const std::wstring& registered, const std::wstring& installDir) {
  PreviousInstallation = {};
  const std::wstring location = WithoutTrailingBackslashes(registered);
  const EarlierInstall kind =
      JudgeEarlierInstallation(registered, installDir, FileExists, ProtectedFolders(),
                               SameFolderOnDisk(location, installDir));
  if (kind == EarlierInstall::kNone) return;
  std::wstring files;
  // Without its list nothing tells its files from the user's.
  if (!ReadInstalledReleaseList(location + L"\\uninstall.exe", &files)) return;
  PreviousInstallation = {kind, location, installDir, BuildRemovalList(files)};
}

void RemoveEarlierLeftovers(const std::wstring& installDir, const std::wstring& newFiles) {
  const EarlierInstallation earlier = PreviousInstallation;
  PreviousInstallation = {};
  if (earlier.kind == EarlierInstall::kNone || earlier.installDir != installDir) return;

  if (earlier.kind == EarlierInstall::kInPlace) {
    const std::vector<std::wstring> deleted =
        DeleteListedFiles(installDir, StaleEntries(earlier.removalList, SplitReleaseList(newFiles)));
    RemoveEmptyFolders(installDir, EmptiedFolderCandidates(deleted));
    return;
  }
  // The list ends in "uninstall.exe", as the uninstaller's own does. Only folders that these
  // deletions emptied go: data folders and whatever else the user keeps there stay, and with them
  // the directory.
  const std::vector<std::wstring> deleted = DeleteListedFiles(earlier.location, earlier.removalList);
  RemoveEmptyFolders(earlier.location, EmptiedFolderCandidates(deleted));
  if (!IsLink(earlier.location)) RemoveDirectoryW(earlier.location.c_str());
}
