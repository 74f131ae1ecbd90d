#include "install/delete_tree.h"

#include <windows.h>

namespace {

bool IsLink(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The one walk behind both functions; `checked` selects what an unreadable folder means.
bool Walk(const std::wstring& directory, bool checked) {
  // Removing a link as a folder removes only the link; entering it would empty its target.
  if (IsLink(GetFileAttributesW(directory.c_str())))
    return RemoveDirectoryW(directory.c_str()) != FALSE;

  bool complete = true;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((directory + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    if (checked) return GetLastError() == ERROR_FILE_NOT_FOUND;
  } else {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = directory + L"\\" + name;
      bool removed;
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        removed = DeleteFileW(path.c_str()) != FALSE;
      else if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        removed = RemoveDirectoryW(path.c_str()) != FALSE;
      else
        removed = Walk(path, checked);
      if (!removed) complete = false;
    } while (FindNextFileW(search, &found));
    if (GetLastError() != ERROR_NO_MORE_FILES) complete = false;
    FindClose(search);
  }
  return RemoveDirectoryW(directory.c_str()) && complete;
}

}  // namespace

void DeleteTree(const std::wstring& directory) { Walk(directory, false); }

bool DeleteTreeChecked(const std::wstring& directory) { return Walk(directory, true); }
