// The start of the removal: the installation directory must be the one this uninstaller runs
// from, must not be a system folder, and where it needs administrator rights the uninstaller
// restarts itself elevated.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>
#include <vector>

// True when `directory` (trailing backslashes ignored) is a plain drive path whose
// "uninstall.exe" exists and is `ownPath`, ignoring case. `exists` tells whether a file exists.
bool InstallLocationMatches(const std::wstring& directory, const std::wstring& ownPath,
                            const std::function<bool(const std::wstring&)>& exists);

// The same for the running executable and the real file system, both paths brought into one
// spelling first (NormalisedLocation): the system may name the running module by its 8.3 name.
bool CheckInstallLocation(const std::wstring& directory);

// `directory` is `folder` or lies below it. An empty (unresolved) folder matches nothing.
bool AtOrBelowFolder(const std::wstring& directory, const std::wstring& folder);

// The protected folders, resolved now and normalised, in this order: Windows, Program Files,
// Program Files (x86), ProgramData, the user profile. A folder the system cannot name is empty.
// The first four need administrator rights.
std::vector<std::wstring> ProtectedFolders();
constexpr size_t kAdminFolderCount = 4;

enum class UninstallVerdict {
  kUnverified,      // not this uninstaller's directory, or a protected folder itself
  kNeedsElevation,  // this process may not delete there and is not elevated
  kRemove,
};

// What opening a file for deletion answered.
enum class DeleteAccess {
  kAllowed,
  kDenied,   // ERROR_ACCESS_DENIED
  kUnknown,  // any other failure: the attempt tells nothing about rights
};

// The rules of StartUninstall with every fact passed in; `directory` and `folders` normalised
// (NormalisedLocation, ProtectedFolders), `access` as TryDeleteAccess answers for the
// directory's "uninstall.exe". A protected folder is refused by its text and, where `sameFolder`
// is given, by identity (OpensAsSameFolder), which no spelling gets past. Whether this process
// may delete there decides whether elevation is needed (a standard user's own folder under
// ProgramData needs none, and an elevation would run as another user without this user's
// registration); only when the attempt tells nothing do the administrators' folders decide.
using SameFolderQuery = bool (*)(const std::wstring&, const std::wstring&);
UninstallVerdict JudgeUninstall(const std::wstring& directory, bool locationMatches,
                                const std::vector<std::wstring>& folders, bool elevated,
                                DeleteAccess access, SameFolderQuery sameFolder = nullptr);

// `directory` (normalised) is one of `folders`, by text or by `sameFolder` when given.
bool IsProtectedFolder(const std::wstring& directory, const std::vector<std::wstring>& folders,
                       SameFolderQuery sameFolder);

// Opens `path` for deletion, every kind of sharing allowed (the running uninstaller holds its
// own file open), and closes it at once. Nothing is deleted.
DeleteAccess TryDeleteAccess(const std::wstring& path);

// Whether this process's token is elevated; false when the token cannot be read.
bool ProcessElevated();

// The platform calls of the elevation road, replaceable by tests (every test process may run
// elevated): the token question, the deletion attempt and the start through the consent prompt.
extern bool (*ElevationQuery)();
extern DeleteAccess (*DeleteAccessQuery)(const std::wstring& path);
extern BOOL(WINAPI* ElevatedStart)(SHELLEXECUTEINFOW* info);

// The own executable's full path, or empty when it does not fit 260 characters.
std::wstring OwnExecutablePath();

// On "继续卸载": refuses with a notice, restarts elevated and destroys the window, or begins
// the removal on `window`.
void StartUninstall(HWND window);
