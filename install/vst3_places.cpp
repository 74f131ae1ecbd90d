/*
 * Builds the paths of the VST3 folders, tests whether a folder takes new files and decides where
 * the plug-in goes. ChoosePluginPlace touches no folder itself: it runs the caller's attempts
 * until one returns true, and that one names the place.
 */
#include "install/vst3_places.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "app/decimal_text.h"

namespace {

std::wstring KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::wstring folder;
  if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path)) && path) folder = path;
  // Freed on failure too; CoTaskMemFree accepts null.
  CoTaskMemFree(path);
  return folder;
}

}  // namespace

std::wstring CommonVst3Folder() {
  const std::wstring common = KnownFolder(FOLDERID_ProgramFilesCommon);
  return (common.empty() ? std::wstring(L"C:\\Program Files\\Common Files") : common) + L"\\VST3";
}

std::wstring PerUserVst3Folder() {
  const std::wstring user = KnownFolder(FOLDERID_UserProgramFilesCommon);
  if (!user.empty()) return user + L"\\VST3";
  const std::wstring local = KnownFolder(FOLDERID_LocalAppData);
  return local.empty() ? std::wstring() : local + L"\\Programs\\Common\\VST3";
}

std::wstring CommonPluginFolder() { return CommonVst3Folder() + L"\\" + kPluginFolderName; }

std::wstring PerUserPluginFolder() {
  const std::wstring vst3 = PerUserVst3Folder();
  // Stays empty rather than becoming \ZV VST, so callers can see that there is no such place.
  return vst3.empty() ? vst3 : vst3 + L"\\" + kPluginFolderName;
}

bool FolderWritable(const std::wstring& folder) {
  if (folder.empty()) return false;
  // A folder that already exists makes the creation call fail, hence the second test.
  if (SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr) != ERROR_SUCCESS &&
      GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES)
    return false;
  // The process id keeps two setups running at once from sharing a probe name, and CREATE_NEW
  // never replaces a file that exists.
  const std::wstring probe =
      folder + L"\\zvsetup-probe-" + DecimalText(GetCurrentProcessId()) + L".tmp";
  HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

bool (*CommonFolderWritableQuery)(const std::wstring& folder) = FolderWritable;

PluginPlace ChoosePluginPlace(bool ticked, bool commonWritable, bool mayPrompt,
                              const PluginAttempts& attempts) {
  if (!ticked) return PluginPlace::kNone;
  if (commonWritable && attempts.copyToCommon()) return PluginPlace::kCommon;
  // If the folder is writable but the direct copy failed, no prompt follows: the choice goes
  // straight to the user's folder.
  if (!commonWritable && mayPrompt && attempts.elevatedCopy()) return PluginPlace::kCommon;
  return attempts.copyToPerUser() ? PluginPlace::kPerUser : PluginPlace::kNone;
}
