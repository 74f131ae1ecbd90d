// The removal of the shortcuts, the release files, the data folders, the emptied folders, the
// registration and the installation directory, paced by the removal timer.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Paths relative to InstallDir ("\" or "/" separated), no two equal ignoring case.
extern std::vector<std::wstring> RemovalList;
extern size_t RemovalPosition;      // next entry to delete
extern float RemovalProgress;       // 0..1, read by the progress page
extern DWORD DoneSince;             // tick at which the done page was entered
extern bool CleanupPending;         // the removal finished; the cleanup script is due at exit
extern DWORD RemovalStartTick;      // when BeginRemoval started the timer

constexpr unsigned kRemovalBatch = 8;       // deletions per 30 ms period
constexpr unsigned kRemovalPeriodMs = 30;
constexpr DWORD kRemovalTickBudgetMs = 50;  // longest a tick keeps the window busy

// How many entries the removal may have deleted `sinceStart` ms after it began: a batch per
// whole period, so a late tick (slow frames) catches up instead of stretching the removal.
size_t RemovalAllowance(DWORD sinceStart);

// The `files` list text split and trimmed, empty, unsafe and case-different repeated entries
// dropped, followed by "uninstall.exe".
std::vector<std::wstring> BuildRemovalList(const std::wstring& files);

// The data folders that are always removed: names without separators, colons or "..".
std::vector<std::wstring> DataFolderNames();

// The folders that may have become empty, relative to InstallDir, in the order they are tried:
// entries from the last to the first, within an entry the deepest folder first.
std::vector<std::wstring> EmptiedFolderCandidates(const std::vector<std::wstring>& list);

// Whether any folder between `base` and the last component of `relative` is a link (junction
// or symbolic link); with `includeLast` the full path counts as well. Anything reached through
// such a folder lies outside the installation directory. `base` itself is not looked at: the
// location check has proved that InstallDir, link or not, holds the running uninstaller.
bool PathCrossesLink(const std::wstring& base, const std::wstring& relative, bool includeLast);

// Deletes the program and uninstaller shortcuts in `folder` (named after `name`) and the folder
// itself when nothing else is left in it.
void RemoveStartMenuFolder(const std::wstring& folder, const std::wstring& name);

// Deletes the shortcuts and builds RemovalList.
void PrepareRemoval();
// Deletes up to kRemovalBatch entries of RemovalList; true once the list is done.
bool RemoveNextFiles();
// Data folders, emptied folders, the recorded plug-in, registry key and the directory.
void RemoveRemainder(HWND window);
// The whole removal at once, without a window; the cleanup script is then due.
void RemoveEverythingNow();

// PrepareRemoval, then shows the progress page and starts the timer.
void BeginRemoval(HWND window);
// One timer tick: the files RemovalAllowance permits by now (at least one when any is due,
// stopping after kRemovalTickBudgetMs), then FinishRemoval once the list is done.
void RemovalStep(HWND window);
// Data folders, emptied folders, registry key, the directory, the done page; the cleanup
// script is then due (CleanupPending) and starts when the window is destroyed.
void FinishRemoval(HWND window);
