// The installation that the registration names when another one is made: installed over in
// place, its files that the new release no longer lists are removed; left in another directory,
// its listed files are removed as its own uninstaller would remove them, since the registration
// can name only one location. Both only when its location passes the uninstaller's own rule.
#pragma once

#include <functional>
#include <string>
#include <vector>

enum class EarlierInstall {
  kNone,       // nothing registered, or nothing that may be touched
  kInPlace,    // the registered location is the new installation directory
  kElsewhere,  // a separate directory, neither inside nor around the new one
};

// What the registered location `registered` is to the new directory `installDir`. It counts only
// when the uninstaller would remove it: a plain drive path (no root, no wildcard) whose
// "uninstall.exe" exists (`exists`) and that is none of `protectedFolders` (as ProtectedFolders
// gives them). The same directory is the same text, ignoring case and trailing separators; any
// other spelling of it (`sameFolderOnDisk`: both open as one folder) and directories nested in one
// another are never touched.
EarlierInstall JudgeEarlierInstallation(const std::wstring& registered,
                                        const std::wstring& installDir,
                                        const std::function<bool(const std::wstring&)>& exists,
                                        const std::vector<std::wstring>& protectedFolders,
                                        bool sameFolderOnDisk);

// Release entries compared as Windows compares names: ignoring case, "/" the same as "\".
bool SameReleaseEntry(const std::wstring& a, const std::wstring& b);

// The entries of the earlier removal list (BuildRemovalList) that `newEntries` does not list, in
// their order; "uninstall.exe" is never among them (the new one has just been written).
std::vector<std::wstring> StaleEntries(const std::vector<std::wstring>& earlierList,
                                       const std::vector<std::wstring>& newEntries);

// The `files` value of the configuration in `uninstaller` (RCDATA 101, read without running it);
// false when the file holds no configuration.
bool ReadInstalledReleaseList(const std::wstring& uninstaller, std::wstring* files);

// Deletes `base` + "\" + each entry that is a safe relative path reached through no link; returns
// the entries that were deleted. Failures are skipped.
std::vector<std::wstring> DeleteListedFiles(const std::wstring& base,
                                            const std::vector<std::wstring>& entries);
// Removes each folder below `base` that is empty and no link; failures are skipped.
void RemoveEmptyFolders(const std::wstring& base, const std::vector<std::wstring>& folders);

// Whether both paths open as the same folder; true also when either cannot be opened, so that
// what cannot be told apart is never treated as another directory.
bool SameFolderOnDisk(const std::wstring& a, const std::wstring& b);

// The earlier installation noted before a new one starts.
struct EarlierInstallation {
  EarlierInstall kind = EarlierInstall::kNone;
  std::wstring location;                 // its registered InstallLocation
  std::wstring installDir;               // the new directory it was judged against
  std::vector<std::wstring> removalList;  // BuildRemovalList of its release list
};
extern EarlierInstallation PreviousInstallation;

// Judges `registered` against `installDir` on the real file system and reads the earlier release
// list from its "uninstall.exe"; an unreadable list notes nothing. Must run before the new
// installation overwrites "uninstall.exe" and the registration.
void NoteEarlierInstallation(const std::wstring& registered, const std::wstring& installDir);

// After the installation into `installDir` succeeded: removes the noted earlier installation's
// stale files (in place) or its listed files, "uninstall.exe" and the folders this emptied
// (elsewhere); `newFiles` is the new release list text. Runs once per note; never fails.
void RemoveEarlierLeftovers(const std::wstring& installDir, const std::wstring& newFiles);
