#include "uninstall/removal.h"

#include "uninstall/plugin_removal.h"

#include <shlobj.h>

#include "app/config.h"
#include "app/install_state.h"
#include "app/ui_state.h"
#include "install/delete_tree.h"
#include "install/registration.h"
#include "install/shortcuts.h"
#include "payload/release_manifest.h"
#include "uninstall/path_compare.h"

std::vector<std::wstring> RemovalList;
size_t RemovalPosition = 0;
float RemovalProgress = 0.0f;
DWORD DoneSince = 0;
bool CleanupPending = false;

namespace {

constexpr wchar_t kDataFolders[] = L"DSP,luyin,zvrvc";

std::wstring UserFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
  return path;
}

bool IsLink(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

void AddEntry(std::vector<std::wstring>& list, const std::wstring& entry) {
  if (!IsSafeRelativePath(entry)) return;
  for (const std::wstring& present : list)
    if (SameIgnoringCase(present, entry)) return;
  list.push_back(entry);
}

void DeleteShortcut(const std::wstring& path) {
  DeleteFileW(path.c_str());
  SHChangeNotify(SHCNE_DELETE, SHCNF_PATHW, path.c_str(), nullptr);
}

bool FolderHoldsAnything(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool any = false;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") any = true;
  } while (!any && FindNextFileW(search, &found));
  FindClose(search);
  return any;
}

}  // namespace

std::vector<std::wstring> BuildRemovalList(const std::wstring& files) {
  std::vector<std::wstring> list;
  for (const std::wstring& entry : SplitReleaseList(files))
    if (!entry.empty()) AddEntry(list, entry);
  AddEntry(list, L"uninstall.exe");
  return list;
}

std::vector<std::wstring> DataFolderNames() {
  std::vector<std::wstring> names;
  for (const std::wstring& name : SplitReleaseList(kDataFolders)) {
    if (name.empty() || name.find_first_of(L"\\/:") != std::wstring::npos ||
        name.find(L"..") != std::wstring::npos)
      continue;
    names.push_back(name);
  }
  return names;
}

std::vector<std::wstring> EmptiedFolderCandidates(const std::vector<std::wstring>& list) {
  std::vector<std::wstring> folders;
  for (auto entry = list.rbegin(); entry != list.rend(); ++entry) {
    for (size_t end = entry->find_last_of(L"\\/"); end != std::wstring::npos && end > 0;
         end = entry->find_last_of(L"\\/", end - 1))
      folders.push_back(entry->substr(0, end));
  }
  return folders;
}

bool PathCrossesLink(const std::wstring& base, const std::wstring& relative, bool includeLast) {
  for (size_t end = relative.find_first_of(L"\\/"); end != std::wstring::npos;
       end = relative.find_first_of(L"\\/", end + 1))
    if (IsLink(base + L"\\" + relative.substr(0, end))) return true;
  return includeLast && IsLink(base + L"\\" + relative);
}

void RemoveStartMenuFolder(const std::wstring& folder, const std::wstring& name) {
  DeleteShortcut(folder + L"\\" + name + L".lnk");
  DeleteShortcut(folder + L"\\卸载" + name + L".lnk");
  if (FolderHoldsAnything(folder)) {
    SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHW, folder.c_str(), nullptr);
    return;
  }
  const bool removed = RemoveDirectoryW(folder.c_str()) != FALSE;
  SHChangeNotify(removed ? SHCNE_RMDIR : SHCNE_UPDATEDIR, SHCNF_PATHW, folder.c_str(), nullptr);
}

void BeginRemoval(HWND window) {
  const std::wstring desktop = UserFolder(CSIDL_DESKTOPDIRECTORY);
  if (!desktop.empty()) DeleteShortcut(DesktopLinkPath(desktop));

  const std::wstring programs = UserFolder(CSIDL_PROGRAMS);
  if (!programs.empty())
    RemoveStartMenuFolder(StartMenuLinksIn(programs).folder,
                          ConfigGet(L"快捷方式", L"start_menu", L"Lirvox"));

  RemovalList = BuildRemovalList(ConfigGet(L"发布", L"files", L""));
  RemovalPosition = 0;
  RemovalProgress = 0.0f;
  UninstallPage = 3;
  SetTimer(window, kRemovalTimer, kRemovalPeriodMs, nullptr);
  InvalidateRect(window, nullptr, FALSE);
}

void RemovalStep(HWND window) {
  for (unsigned i = 0; i < kRemovalBatch && RemovalPosition < RemovalList.size(); ++i) {
    const std::wstring& entry = RemovalList[RemovalPosition++];
    // A folder on the way that is a link would lead the deletion out of the directory.
    if (PathCrossesLink(InstallDir, entry, false)) continue;
    DeleteFileW((InstallDir + L"\\" + entry).c_str());  // missing, read-only or running: stays
  }
  RemovalProgress = RemovalList.empty()
                        ? 1.0f
                        : static_cast<float>(RemovalPosition) / RemovalList.size();
  if (RemovalPosition >= RemovalList.size()) FinishRemoval(window);
  InvalidateRect(window, nullptr, FALSE);
}

void FinishRemoval(HWND window) {
  KillTimer(window, kRemovalTimer);

  // A data folder that is itself a link is removed as a link by DeleteTree, never entered.
  for (const std::wstring& name : DataFolderNames())
    if (!PathCrossesLink(InstallDir, name, false)) DeleteTree(InstallDir + L"\\" + name);

  // Links are no emptied folders of ours: removing one would drop a link to a full folder.
  for (const std::wstring& folder : EmptiedFolderCandidates(RemovalList))
    if (!PathCrossesLink(InstallDir, folder, true))
      RemoveDirectoryW((InstallDir + L"\\" + folder).c_str());

  RemoveRecordedPlugin(window);
  RegDeleteKeyW(HKEY_CURRENT_USER, UninstallKeyPath);  // a key with subkeys stays
  // Removing a link would succeed at once and leave "uninstall.exe" where nothing names it:
  // the cleanup script removes the link once that file is gone.
  if (!IsLink(InstallDir)) RemoveDirectoryW(InstallDir.c_str());  // fails while files remain

  RemovalProgress = 1.0f;
  UninstallPage = 4;
  DoneSince = GetTickCount();
  // The script starts when the window goes (StartCleanupScript): its passes would otherwise
  // run out while the user still reads the done page, and "uninstall.exe" would stay.
  CleanupPending = true;
}
