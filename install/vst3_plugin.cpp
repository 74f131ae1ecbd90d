#include "install/vst3_plugin.h"

#include <windows.h>
#include <shlobj.h>

#include "app/install_state.h"
#include "install/delete_tree.h"
#include "payload/install_journal.h"

bool CopyFolderTree(const std::wstring& source, const std::wstring& target) {
  JournalFolders(target);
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
    const std::wstring from = source + L"\\" + name;
    const std::wstring to = target + L"\\" + name;
    // One failed entry does not stop the rest: as much of the plug-in as possible arrives.
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (!CopyFolderTree(from, to)) complete = false;
    } else if (!JournalBeforeWrite(to) || !CopyFileW(from.c_str(), to.c_str(), FALSE)) {
      complete = false;
    }
  } while (FindNextFileW(search, &found));
  if (GetLastError() != ERROR_NO_MORE_FILES) complete = false;
  FindClose(search);
  return complete;
}

void MovePluginFolder(const std::wstring& source, const std::wstring& target) {
  if (CopyFolderTree(source, target)) DeleteTreeChecked(source);
}

void DeployVst3Plugin() { MovePluginFolder(InstallDir + L"\\ZV VST", Vst3TargetFolder); }
