/*
 * Turns a pick in the shell's folder dialog into InstallDir: BrowseForInstallDir gets the path,
 * and AcceptChosenFolder stores it with the product name appended and repaints.
 */
#include "ui/browse_folder.h"

#include <shlobj.h>

#include "app/config.h"
#include "app/hit_rects.h"
#include "app/install_state.h"

std::wstring InstallDirForChosenFolder(const std::wstring& folder, const std::wstring& name) {
  std::wstring path = folder;
  // A drive root already ends in a backslash and gets no second one; an empty folder gives the
  // bare name.
  if (!path.empty() && path.back() != L'\\') path += L'\\';
  return path + name;
}

void AcceptChosenFolder(HWND window, const std::wstring& folder) {
  InstallDir = InstallDirForChosenFolder(folder, ConfigGet(L"基本信息", L"name", L"Lirvox"));
  DirFieldAttentionUntil = GetTickCount() + 700;
  InvalidateRect(window, nullptr, FALSE);
}

void BrowseForInstallDir(HWND window) {
  BROWSEINFOW info = {};
  info.hwndOwner = window;
  info.lpszTitle = L"选择安装目录";
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&info);
  if (!item) return;
  wchar_t path[MAX_PATH] = {};
  if (SHGetPathFromIDListW(item, path)) AcceptChosenFolder(window, path);
  // The caller owns the item list the shell returned, so it is freed even when it has no
  // file-system path.
  CoTaskMemFree(item);
}
