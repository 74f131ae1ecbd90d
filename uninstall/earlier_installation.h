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

// What the folder that the registration names turned out to be (EarlierFactsOf).
struct EarlierFacts {
  std::wstring location;         // NormalisedLocation of the registered text; "" when it has none
  bool ours = false;             // its "uninstall.exe" is this product's (IsThisProductsUninstaller)
  bool protectedFolder = false;  // a protected folder, by its text or its identity
  bool sameFolderAsNew = false;  // it may open as the new directory (SameFolderOnDisk)
};

// What the earlier installation is to the new directory `installDir` (normalised). It counts
// only when its uninstaller is this product's and the uninstaller would remove it: a plain
// drive path (no root, no wildcard) that is no protected folder. The same directory is the same
// text, ignoring case; any other spelling of it and directories nested in one another are
// never touched.
EarlierInstall JudgeEarlierInstallation(const EarlierFacts& facts, const std::wstring& installDir);

// Whether the configuration `earlier` (RCDATA 101 of an "uninstall.exe") and `versionName` (the
// product name of its version resource) make that file this product's uninstaller under the
// running configuration `running`: a configuration text (byte-order mark first) of the same
// product name and publisher, a version resource of the same name, and a non-empty release list
// whose main program `mainExists` finds (given its name as listed).
bool IsThisProductsUninstaller(const std::wstring& earlier, const std::wstring& versionName,
                               const std::wstring& running,
                               const std::function<bool(const std::wstring&)>& mainExists);

// Gathers the facts of `registered` on the real file system, against `installDir` and the
// protected folders `protectedFolders` (as ProtectedFolders gives them).
EarlierFacts EarlierFactsOf(const std::wstring& registered, const std::wstring& installDir,
                            const std::vector<std::wstring>& protectedFolders);

// Release entries compared as Windows compares names: ignoring case, "/" the same as "\".
bool SameReleaseEntry(const std::wstring& a, const std::wstring& b);

// The entries of the earlier removal list (BuildRemovalList) that `newEntries` does not list, in
// their order; "uninstall.exe" is never among them (the new one has just been written).
std::vector<std::wstring> StaleEntries(const std::vector<std::wstring>& earlierList,
                                       const std::vector<std::wstring>& newEntries);

// The configuration text in `uninstaller` (RCDATA 101, read without running it); false when the
// file holds none.
bool ReadInstalledConfig(const std::wstring& uninstaller, std::wstring* text);

// Its `files` value; false when the file holds no configuration.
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
  std::wstring location;                  // its registered InstallLocation, normalised
  std::wstring installDir;                // the new directory it was judged against
  std::vector<std::wstring> removalList;  // BuildRemovalList of its release list
  std::vector<std::wstring> programs;     // full paths of its listed executables
};
extern EarlierInstallation PreviousInstallation;

// Judges `registered` against `installDir` on the real file system and reads the earlier release
// list from its "uninstall.exe"; anything but this product's readable uninstaller notes nothing.
// Must run before the new installation overwrites "uninstall.exe" and the registration.
void NoteEarlierInstallation(const std::wstring& registered, const std::wstring& installDir);
void NoteEarlierInstallation(const std::wstring& registered, const std::wstring& installDir,
                             const std::vector<std::wstring>& protectedFolders);

// Whether a program of the noted earlier installation runs (AnyProgramInUse).
bool EarlierInstallationRunning();

enum class LeftoversOutcome {
  kNothingNoted,
  kRemoved,
  kKeptRunning,  // a program of it ran: the earlier installation was left whole
};

// After the installation into `installDir` succeeded: removes the noted earlier installation's
// stale files (in place) or its listed files, "uninstall.exe" and the folders this emptied
// (elsewhere); `newFiles` is the new release list text. Nothing is removed while one of its
// programs runs. Runs once per note; deletions that fail are skipped.
LeftoversOutcome RemoveEarlierLeftovers(const std::wstring& installDir, const std::wstring& newFiles);
