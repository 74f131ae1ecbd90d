/*
 * Finds out, before a new installation overwrites anything, whether the registered location holds
 * an earlier copy of this product, and afterwards deletes the release files that copy leaves
 * behind. NoteEarlierInstallation gathers facts from disk, has JudgeEarlierInstallation classify
 * them, and stores the result in PreviousInstallation, which RemoveEarlierLeftovers later
 * consumes. The order matters: the release list is read out of the old "uninstall.exe", which the
 * new installation replaces. Deletions go by that list, and entries that are unsafe paths or lead
 * through a link are skipped.
 */
#include "uninstall/earlier_installation.h"

#include <windows.h>

#include "app/config.h"
#include "app/resources.h"
#include "app/version_strings.h"
#include "install/install_dir_path.h"
#include "install/running_instance.h"
#include "payload/release_manifest.h"
#include "uninstall/folder_identity.h"
#include "uninstall/path_compare.h"
#include "uninstall/removal.h"
#include "uninstall/uninstall_start.h"

// Carries the note from before the installation to after it. Kind kNone means nothing is noted,
// whatever the other fields hold.
EarlierInstallation PreviousInstallation;

namespace {

std::wstring WithBackslashes(std::wstring path) {
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  return path;
}

// The attributes are those of the link itself, not of its target. A path whose attributes cannot
// be read counts as no link.
bool IsLink(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool FileExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

EarlierInstall JudgeEarlierInstallation(const EarlierFacts& facts, const std::wstring& installDir) {
  if (facts.location.empty() || !facts.ours || facts.protectedFolder) return EarlierInstall::kNone;
  // The uninstaller's own rule, as if it ran from there: anything it would refuse to remove is
  // no installation of ours to clean up either.
  const std::wstring location = facts.location;
  // The callback says yes to whatever path it is handed, so its answer cannot be what rejects the
  // location. That an uninstaller is really there has been settled by facts.ours.
  if (!InstallLocationMatches(location, location + L"\\uninstall.exe",
                              [](const std::wstring&) { return true; }))
    return EarlierInstall::kNone;

  const std::wstring now = WithoutTrailingSeparators(installDir);
  // Must come before the sameFolderAsNew test: for an in-place installation both paths open as the
  // same folder, so that flag is set too, and testing it first would turn kInPlace into kNone.
  if (SameIgnoringCase(location, now)) return EarlierInstall::kInPlace;
  // Removing "the other copy" there would remove the files just installed.
  if (facts.sameFolderAsNew || AtOrBelowFolder(location, now) || AtOrBelowFolder(now, location))
    return EarlierInstall::kNone;
  return EarlierInstall::kElsewhere;
}

bool IsThisProductsUninstaller(const std::wstring& earlier, const std::wstring& versionName,
                               const std::wstring& running,
                               const std::function<bool(const std::wstring&)>& mainExists) {
  // Another program's resource 101 is rarely text of ours; a configuration starts with its mark.
  if (earlier.empty() || earlier[0] != 0xFEFF) return false;
  // Both lookups use the same fallback, so a key absent from both counts as equal, and an absent
  // name equals one that spells out the default.
  const auto same = [&](const wchar_t* section, const wchar_t* key, const wchar_t* fallback) {
    return ConfigLookup(earlier, section, key, fallback) == ConfigLookup(running, section, key, fallback);
  };
  const std::wstring name = ConfigLookup(running, L"基本信息", L"name", L"Lirvox");
  if (!same(L"基本信息", L"name", L"Lirvox") || !same(L"基本信息", L"publisher", L"") ||
      versionName != name)
    return false;
  // The main program's name is checked as a safe relative path before mainExists sees it, because
  // the caller appends it to the location.
  const std::wstring listed = ConfigLookup(earlier, L"发布", L"files", L"");
  const std::wstring mainExe = ConfigLookup(earlier, L"发布", L"main_exe", L"Lirvox.exe");
  if (listed.empty() || !IsSafeRelativePath(mainExe)) return false;
  return mainExists(mainExe);
}

EarlierFacts EarlierFactsOf(const std::wstring& registered, const std::wstring& installDir,
                            const std::vector<std::wstring>& protectedFolders) {
  EarlierFacts facts;
  facts.location = NormalisedLocation(registered);
  // With the defaults left in place, "ours" stays false and the empty location alone makes
  // JudgeEarlierInstallation answer kNone.
  if (facts.location.empty()) return facts;
  const std::wstring uninstaller = facts.location + L"\\uninstall.exe";
  std::wstring config;
  facts.ours = ReadInstalledConfig(uninstaller, &config) &&
               IsThisProductsUninstaller(
                   config, VersionStringOfFile(uninstaller, L"ProductName"), SetupConfig,
                   [&](const std::wstring& mainExe) {
                     return FileExists(facts.location + L"\\" + mainExe);
                   });
  facts.protectedFolder = IsProtectedFolder(facts.location, protectedFolders, OpensAsSameFolder);
  facts.sameFolderAsNew = SameFolderOnDisk(facts.location, installDir);
  return facts;
}

// For example, "bin/Tool.dll" and "BIN\tool.dll" are the same entry.
bool SameReleaseEntry(const std::wstring& a, const std::wstring& b) {
  return SameIgnoringCase(WithBackslashes(a), WithBackslashes(b));
}

// For example, an earlier list of "a.dll", "b.dll" and "uninstall.exe" against a new list of
// "A.DLL" leaves just "b.dll".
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

bool ReadInstalledConfig(const std::wstring& uninstaller, std::wstring* text) {
  const std::string bytes = RcDataOfFile(uninstaller, kConfigResource);
  // Less than one UTF-16 character is no configuration. Past that, the division drops an odd last
  // byte: 7 bytes give 3 characters. The byte-order mark stays as the first character, where
  // IsThisProductsUninstaller looks for it.
  if (bytes.size() < sizeof(wchar_t)) return false;
  text->assign(bytes.size() / sizeof(wchar_t), L'\0');
  bytes.copy(reinterpret_cast<char*>(text->data()), text->size() * sizeof(wchar_t));
  return true;
}

// A configuration without a "files" value still returns true, with an empty list; on false, *files
// is left untouched.
bool ReadInstalledReleaseList(const std::wstring& uninstaller, std::wstring* files) {
  std::wstring text;
  if (!ReadInstalledConfig(uninstaller, &text)) return false;
  *files = ConfigLookup(text, L"发布", L"files", L"");
  return true;
}

std::vector<std::wstring> DeleteListedFiles(const std::wstring& base,
                                            const std::vector<std::wstring>& entries) {
  // Holds just what this call really deleted, spelled as listed. RemoveEarlierLeftovers derives
  // the folders to remove from it, so an entry that was already missing or could not be deleted
  // contributes none.
  std::vector<std::wstring> deleted;
  for (const std::wstring& entry : entries) {
    // A folder on the way that is a link would lead the deletion out of the directory.
    if (!IsSafeRelativePath(entry) || PathCrossesLink(base, entry, false)) continue;
    if (DeleteFileW((base + L"\\" + entry).c_str())) deleted.push_back(entry);
  }
  return deleted;
}

// Folders are tried in the given order, so a nested folder has to precede its parent: the parent
// is not empty until the nested one has gone.
void RemoveEmptyFolders(const std::wstring& base, const std::vector<std::wstring>& folders) {
  // RemoveDirectoryW takes only empty folders; a link is no folder of ours to remove.
  for (const std::wstring& folder : folders)
    if (IsSafeRelativePath(folder) && !PathCrossesLink(base, folder, true))
      RemoveDirectoryW((base + L"\\" + folder).c_str());
}

bool SameFolderOnDisk(const std::wstring& a, const std::wstring& b) {
  return CompareFolders(a, b) != FolderMatch::kDifferent;
}

void NoteEarlierInstallation(const std::wstring& registered, const std::wstring& installDir) {
  NoteEarlierInstallation(registered, installDir, ProtectedFolders());
}

void NoteEarlierInstallation(const std::wstring& registered, const std::wstring& installDir,
                             const std::vector<std::wstring>& protectedFolders) {
  // Cleared first, so that a registration rejected below cannot leave an older note standing.
  PreviousInstallation = {};
  const EarlierFacts facts = EarlierFactsOf(registered, installDir, protectedFolders);
  const EarlierInstall kind = JudgeEarlierInstallation(facts, installDir);
  if (kind == EarlierInstall::kNone) return;
  std::wstring config;
  // Without its list nothing tells its files from the user's.
  if (!ReadInstalledConfig(facts.location + L"\\uninstall.exe", &config)) return;
  EarlierInstallation noted = {kind, facts.location, installDir,
                               BuildRemovalList(ConfigLookup(config, L"发布", L"files", L"")), {}};
  // Added on its own because the release list need not name it; if it does, the path simply
  // appears twice in "programs".
  const std::wstring mainExe = ConfigLookup(config, L"发布", L"main_exe", L"Lirvox.exe");
  noted.programs.push_back(facts.location + L"\\" + mainExe);
  // The size test keeps the subtraction from wrapping around on short entries and passes over a
  // bare ".exe". An entry "bin/Tool.exe" becomes the location followed by "\bin\Tool.exe".
  for (const std::wstring& entry : noted.removalList)
    if (IsSafeRelativePath(entry) && entry.size() > 4 &&
        SameIgnoringCase(entry.substr(entry.size() - 4), L".exe"))
      noted.programs.push_back(facts.location + L"\\" + WithBackslashes(entry));
  PreviousInstallation = noted;
}

bool EarlierInstallationRunning() {
  return PreviousInstallation.kind != EarlierInstall::kNone &&
         AnyProgramInUse(PreviousInstallation.programs);
}

LeftoversOutcome RemoveEarlierLeftovers(const std::wstring& installDir, const std::wstring& newFiles) {
  // The directory is compared exactly, case included, so the caller has to pass the same text it
  // gave NoteEarlierInstallation. A note made for another directory is dropped, not kept for
  // later.
  if (PreviousInstallation.kind == EarlierInstall::kNone ||
      PreviousInstallation.installDir != installDir) {
    PreviousInstallation = {};
    return LeftoversOutcome::kNothingNoted;
  }
  // Deleting under a running program leaves it half-removed: it stays whole until the next time.
  const bool running = EarlierInstallationRunning();
  // The running check above reads the global, so it has to come before the clearing. Work goes on
  // with a copy, and a second call finds nothing noted, even after kKeptRunning.
  const EarlierInstallation earlier = PreviousInstallation;
  PreviousInstallation = {};
  if (running) return LeftoversOutcome::kKeptRunning;

  if (earlier.kind == EarlierInstall::kInPlace) {
    const std::vector<std::wstring> deleted =
        DeleteListedFiles(installDir, StaleEntries(earlier.removalList, SplitReleaseList(newFiles)));
    // Just the folders of files deleted here are candidates, so an empty folder elsewhere in the
    // installation stays.
    RemoveEmptyFolders(installDir, EmptiedFolderCandidates(deleted));
    return LeftoversOutcome::kRemoved;
  }
  // The list ends in "uninstall.exe", as the uninstaller's own does. Only folders that these
  // deletions emptied go: data folders and whatever else the user keeps there stay, and with them
  // the directory.
  const std::vector<std::wstring> deleted = DeleteListedFiles(earlier.location, earlier.removalList);
  RemoveEmptyFolders(earlier.location, EmptiedFolderCandidates(deleted));
  // On a link, RemoveDirectoryW would take away the link itself, hence the test; on a real folder
  // it fails while anything is left inside. The result is ignored, so kRemoved means that the
  // cleanup was carried out, not that everything went.
  if (!IsLink(earlier.location)) RemoveDirectoryW(earlier.location.c_str());
  return LeftoversOutcome::kRemoved;
}
