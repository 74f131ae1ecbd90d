#include "install/vst3_plugin.h"

#include <shlobj.h>

#include "app/install_state.h"
#include "app/window_messages.h"
#include "install/delete_tree.h"
#include "install/plugin_helper.h"
#include "install/vst3_record.h"

bool PluginPromptAllowed = true;
PluginPlace DeployedPluginPlace = PluginPlace::kNone;

namespace {

bool IsLinkEntry(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

// The top-level names of `folder`, links left out; empty when it cannot be read.
std::vector<std::wstring> EntriesOf(const std::wstring& folder) {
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

bool StartElevatedCopy(HWND owner, const std::wstring& installDir) {
  DWORD code = 0;
  return ElevatedHelperStart(owner, L"/vst3copy " + QuotedArgument(installDir), &code) &&
         code == kPluginHelperDone;
}

// Moves the plug-in into `folder` (the product's folder in a VST3 folder) and records it there.
bool DeployInto(const std::wstring& source, const std::wstring& folder) {
  if (folder.empty()) return false;
  PluginRecord record = {folder, {}};
  if (!MovePluginFolder(source, record.folder, &record.bundles)) return false;
  RecordPlugin(record);
  return true;
}

}  // namespace

bool (*ElevatedPluginCopy)(HWND owner, const std::wstring& installDir) = StartElevatedCopy;

bool CopyFolderTree(const std::wstring& source, const std::wstring& target) {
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
      if (!CopyFolderTree(from, to)) complete = false;
    } else if (!CopyFileW(from.c_str(), to.c_str(), FALSE)) {
      complete = false;
    }
  } while (FindNextFileW(search, &found));
  if (GetLastError() != ERROR_NO_MORE_FILES) complete = false;
  FindClose(search);
  return complete;
}

bool CopyPluginBundles(const std::wstring& source, const std::wstring& target,
                       std::vector<std::wstring>* bundles) {
  const std::vector<std::wstring> names = EntriesOf(source);
  if (names.empty()) return false;
  for (const std::wstring& name : names) RemoveEntry(target + L"\\" + name);
  if (!CopyFolderTree(source, target)) return false;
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

void DeployVst3Plugin() {
  DeployedPluginPlace = PluginPlace::kNone;
  const std::wstring source = InstallDir + L"\\" + kPluginFolderName;
  const std::vector<std::wstring> bundles = EntriesOf(source);
  if (bundles.empty()) return;
  const PluginRecord earlier = RecordedPlugin();

  PluginAttempts attempts;
  attempts.copyToCommon = [&] { return DeployInto(source, CommonPluginFolder()); };
  attempts.elevatedCopy = [&] {
    if (!ElevatedPluginCopy(MainWindow, InstallDir)) return false;
    // The helper copies; the source is this user's to remove, and only after a complete copy.
    DeleteTreeChecked(source);
    RecordPlugin({CommonPluginFolder(), bundles});
    return true;
  };
  attempts.copyToPerUser = [&] { return DeployInto(source, PerUserPluginFolder()); };
  DeployedPluginPlace =
      ChoosePluginPlace(true, CommonFolderWritableQuery(CommonVst3Folder()), PluginPromptAllowed, attempts);

  // An earlier release's copy at the other place would load beside the new one.
  if (DeployedPluginPlace == PluginPlace::kNone || !RecordIsOurs(earlier, CommonVst3Folder(), PerUserVst3Folder())) return;
  const PluginRecord now = RecordedPlugin();
  if (CompareStringOrdinal(now.folder.c_str(), -1, earlier.folder.c_str(), -1, TRUE) == CSTR_EQUAL) return;
  RemovePluginBundles(earlier.folder, earlier.bundles);
}
