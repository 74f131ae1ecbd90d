// An installation that was killed mid-way left its journal behind (install_journal.h). The next
// start of the installer or the uninstaller undoes it first, once its process no longer runs. A
// journal whose paths fail the uninstaller's location and protected-folder checks is removed and
// never followed.
#pragma once

#include <string>
#include <vector>

#include "payload/install_journal.h"
#include "uninstall/uninstall_start.h"

// Where an installation attempt of this process keeps its journal: the user's local application
// data, named by the registration's GUID and the process, so two installers never share one.
std::wstring InstallJournalPath();

// The folders outside the installation directory that an attempt writes into: the desktop, the
// start-menu programs folder and the shared plug-in folder.
std::vector<std::wstring> JournalOutsideFolders();

// Every path of `journal` is where an attempt of this product writes: below its installation
// directory (a plain drive path that is no protected folder), below one of `outside`, or for a
// created folder one that holds the installation directory; its key is the registration's.
bool JournalIsSafe(const Journal& journal, const std::vector<std::wstring>& protectedFolders,
                   const std::vector<std::wstring>& outside, SameFolderQuery sameFolder);

enum class InterruptedInstall {
  kNone,     // no journal
  kRunning,  // its installer still runs
  kIgnored,  // unreadable or unsafe: removed, nothing followed
  kUndone,
};

// Completes the undo of the journal left at `journalFile`.
InterruptedInstall CompleteInterruptedInstall(const std::wstring& journalFile);

// The same for every journal of this product; true when one was undone.
bool CompleteInterruptedInstalls();

// The line the welcome page or the uninstaller shows after an undone interrupted installation.
constexpr wchar_t kInterruptedInstallCleaned[] = L"已清理一次中断的安装";
