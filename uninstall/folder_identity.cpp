/*
 * Opens both folders and compares volume serial number and both halves of the file index, so the
 * answer rests on the folders themselves and not on the path texts. CompareFolders keeps failure
 * apart from difference, and OpensAsSameFolder folds both into false.
 */
#include "uninstall/folder_identity.h"

#include <windows.h>

namespace {

bool FolderIdentity(const std::wstring& path, BY_HANDLE_FILE_INFORMATION* info) {
  // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a directory. Sharing everything and
  // asking only for attributes keeps the open from clashing with other users of the folder.
  HANDLE folder = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return false;
  const bool read = GetFileInformationByHandle(folder, info) != FALSE;
  CloseHandle(folder);
  return read;
}

}  // namespace

FolderMatch CompareFolders(const std::wstring& a, const std::wstring& b) {
  BY_HANDLE_FILE_INFORMATION first, second;
  // The || chain stops at the first failure, so the two structures are compared only when both
  // were filled.
  if (a.empty() || b.empty() || !FolderIdentity(a, &first) || !FolderIdentity(b, &second))
    return FolderMatch::kUnknown;
  const bool same = first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
                    first.nFileIndexHigh == second.nFileIndexHigh &&
                    first.nFileIndexLow == second.nFileIndexLow;
  return same ? FolderMatch::kSame : FolderMatch::kDifferent;
}

bool OpensAsSameFolder(const std::wstring& a, const std::wstring& b) {
  return CompareFolders(a, b) == FolderMatch::kSame;
}
