#include "install/plugin_bundles.h"

#include <windows.h>
#include <shlobj.h>

#include "install/delete_tree.h"
#include "payload/install_journal.h"

namespace {

bool IsLinkEntry(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

// An earlier copy of one entry: a folder tree (links inside removed as links), a file, a link.
void RemoveEntry(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !IsLinkEntry(attributes)) {
    DeleteTree(path);
  } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    RemoveDirectoryW(path.c_str());
  } else {
    DeleteFileW(path.c_str());
  }
}

}  // namespace

std::vector<std::wstring> BundleNames(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L".." && !IsLinkEntry(found.dwFileAttributes)) names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

namespace {

// `journaled`: each folder and file noted for an undo first; the undo's own copies are not.
bool CopyTree(const std::wstring& source, const std::wstring& target, bool journaled) {
  if (journaled) JournalFolders(target);
  if (SHCreateDirectoryExW(nullptr, target.c_str(), nullptr) != ERROR_SUCCESS &&
      GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES)
    return false;

  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((source + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool complete = true;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    // A link would copy whatever it points to; the elevated copy must take only the release.
    if (IsLinkEntry(found.dwFileAttributes)) continue;
    const std::wstring from = source + L"\\" + name;
    const std::wstring to = target + L"\\" + name;
    // One failed entry does not stop the rest: as much of the plug-in as possible arrives.
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (!CopyTree(from, to, journaled)) complete = false;
    } else if ((journaled && !JournalBeforeWrite(to)) || !CopyFileW(from.c_str(), to.c_str(), FALSE)) {
      complete = false;
    }
  } while (FindNextFileW(search, &found));
  if (GetLastError() != ERROR_NO_MORE_FILES) complete = false;
  FindClose(search);
  return complete;
}

}  // namespace

bool CopyFolderTree(const std::wstring& source, const std::wstring& target) {
  return CopyTree(source, target, true);
}

bool CopyBundleEntry(const std::wstring& from, const std::wstring& to) {
  const DWORD attributes = GetFileAttributesW(from.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || IsLinkEntry(attributes)) return false;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return CopyTree(from, to, false);
  return CopyFileW(from.c_str(), to.c_str(), FALSE) != FALSE;
}

bool ReplaceBundleEntry(const std::wstring& copy, const std::wstring& path) {
  RemoveEntry(path);
  const bool removed = GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES;
  return CopyBundleEntry(copy, path) && removed;
}

namespace {

// Deletes the files below `target` that `source` does not have (an earlier release's stale ones),
// each set aside first for an undo; links are never entered.
void RemoveStaleFiles(const std::wstring& source, const std::wstring& target) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((target + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L".." || IsLinkEntry(found.dwFileAttributes)) continue;
    const std::wstring kept = source + L"\\" + name, path = target + L"\\" + name;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      RemoveStaleFiles(kept, path);
    } else if (GetFileAttributesW(kept.c_str()) == INVALID_FILE_ATTRIBUTES && JournalBeforeWrite(path)) {
      DeleteFileW(path.c_str());
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace

bool CopyPluginBundles(const std::wstring& source, const std::wstring& target,
                       std::vector<std::wstring>* bundles) {
  const std::vector<std::wstring> names = BundleNames(source);
  if (names.empty()) return false;
  // Copied over an earlier copy of the same bundles, whose files are replaced one by one (so an
  // undo puts each back), and whose stale ones then go.
  if (!CopyFolderTree(source, target)) return false;
  for (const std::wstring& name : names) RemoveStaleFiles(source + L"\\" + name, target + L"\\" + name);
  if (bundles) *bundles = names;
  return true;
}

bool MovePluginFolder(const std::wstring& source, const std::wstring& target,
                      std::vector<std::wstring>* bundles) {
  if (!CopyPluginBundles(source, target, bundles)) return false;
  DeleteTreeChecked(source);
  return true;
}

bool RemovePluginBundles(const std::wstring& folder, const std::vector<std::wstring>& bundles) {
  bool gone = true;
  for (const std::wstring& bundle : bundles) {
    const std::wstring path = folder + L"\\" + bundle;
    RemoveEntry(path);
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) gone = false;
  }
  RemoveDirectoryW(folder.c_str());  // only when nothing else is in it
  return gone;
}
