/*
 * Finds journals by name in the local application data folder, checks each path rule per entry
 * kind, and only then hands a journal to UndoJournal. CompleteInterruptedInstalls walks the files
 * and calls CompleteInterruptedInstall for each, which first asks whether the recorded process
 * still runs, then whether JournalIsSafe accepts the content. One bad entry rejects the whole
 * journal, so an undo never starts on a partly accepted one.
 */
#include "uninstall/interrupted_install.h"

#include <windows.h>
#include <shlobj.h>

#include "app/decimal_text.h"
#include "install/install_dir_path.h"
#include "install/registration.h"
#include "install/vst3_places.h"
#include "install/vst3_plugin.h"
#include "install/vst3_record.h"
#include "payload/journal_undo.h"
#include "payload/release_manifest.h"
#include "uninstall/path_compare.h"
#include "uninstall/folder_identity.h"

namespace {

std::wstring ShellFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
  return path;
}

// `path` lies strictly below `folder`, through plain names only.
bool Below(const std::wstring& path, const std::wstring& folder) {
  // An empty folder is what ShellFolder gives on failure, so an unavailable shell folder permits
  // nothing.
  if (folder.empty() || !AtOrBelowFolder(path, folder)) return false;
  const size_t n = WithoutTrailingSeparators(folder).size();
  // With folder "C:\A", n is 4 and the rest starts at index 5: "C:\A\x.txt" yields "x.txt" to
  // check, while "C:\A" and "C:\A\" are too short and fail.
  return path.size() > n + 1 && IsSafeRelativePath(path.substr(n + 1));
}

bool BelowAny(const std::wstring& path, const std::wstring& dir,
              const std::vector<std::wstring>& outside) {
  if (Below(path, dir)) return true;
  for (const std::wstring& folder : outside)
    if (Below(path, folder)) return true;
  return false;
}

// Windows reuses process ids, so the id alone could match an unrelated program. The creation time,
// joined from its two 32-bit halves, must equal the recorded one too. The exit code is asked
// because a finished process can still be opened while someone holds a handle to it.
bool ProcessRuns(DWORD pid, uint64_t started) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return false;
  FILETIME created, exited, kernel, user;
  DWORD code = 0;
  const bool same = GetProcessTimes(process, &created, &exited, &kernel, &user) &&
                    ((static_cast<uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime) ==
                        started &&
                    GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  CloseHandle(process);
  return same;
}

std::wstring JournalPrefix() {
  const std::wstring local = ShellFolder(CSIDL_LOCAL_APPDATA);
  return local.empty() ? std::wstring() : local + L"\\ZvSetup-" + ProductGuid + L"-";
}

}  // namespace

std::wstring InstallJournalPath() {
  const std::wstring prefix = JournalPrefix();
  // An empty prefix is passed on as an empty path, which CompleteInterruptedInstall answers with
  // kNone.
  return prefix.empty() ? prefix : prefix + DecimalText(GetCurrentProcessId()) + L".journal";
}

std::vector<std::wstring> JournalOutsideFolders() {
  return {ShellFolder(CSIDL_DESKTOPDIRECTORY), ShellFolder(CSIDL_PROGRAMS), CommonVst3Folder(),
          PerUserVst3Folder()};
}

bool JournalIsSafe(const Journal& journal, const std::vector<std::wstring>& protectedFolders,
                   const std::vector<std::wstring>& outside, SameFolderQuery sameFolder) {
  const std::wstring& dir = journal.installDir;
  // A drive root such as "C:\" has three characters and is refused by length. The directory must
  // also already be in normalised form, since the checks below compare path texts.
  if (dir.size() <= 3 || !SameIgnoringCase(NormalisedLocation(dir), dir) ||
      IsProtectedFolder(dir, protectedFolders, sameFolder))
    return false;
  for (const JournalEntry& entry : journal.entries) {
    switch (entry.kind) {
      case L'K':
        // The 24 characters compared are exactly the length of "Software\ZvSetup-backup-"; an
        // empty aside is accepted.
        if ((entry.path != UninstallKeyPath && entry.path != ProductKeyPath()) ||
            (!entry.aside.empty() && entry.aside.compare(0, 24, L"Software\\ZvSetup-backup-") != 0))
          return false;
        break;
      case L'R':
        // The search starts behind the separator that follows asideDir, so any further backslash
        // means a deeper level: only direct children of the aside folder pass.
        if (!Below(entry.aside, journal.asideDir) ||
            entry.aside.find(L'\\', journal.asideDir.size() + 1) != std::wstring::npos)
          return false;
        // The place the file goes back to must pass the same test as a path of kind F.
        [[fallthrough]];
      case L'F':
        if (!BelowAny(entry.path, dir, outside)) return false;
        break;
      case L'B':
        // The earlier bundle's copy: in the attempt's own aside folder, under the same name.
        if (!SameIgnoringCase(entry.aside, BundleAsideCopy(journal.asideDir,
                                                           entry.path.substr(entry.path.rfind(L'\\') + 1))))
          return false;
        // The bundle's own path still has to pass the test of kind E.
        [[fallthrough]];
      case L'E':
        // Only a bundle of the common folder's product folder, which the elevated step puts back.
        if (!Below(entry.path, CommonPluginFolder()) ||
            entry.path.find(L'\\', CommonPluginFolder().size() + 1) != std::wstring::npos)
          return false;
        break;
      case L'D':
        // A folder made on the way to the installation directory, or inside a known one.
        if (BelowAny(entry.path, dir, outside) || SameIgnoringCase(entry.path, dir)) break;
        // For an installation in "C:\A\B\C", a created "C:\A\B" passes because the installation
        // directory lies below it; "C:\A\X" does not. Roots and protected folders are refused here
        // again, as a parent can be one even when the installation directory is not.
        if (entry.path.size() <= 3 || !Below(dir, entry.path) ||
            IsProtectedFolder(entry.path, protectedFolders, sameFolder))
          return false;
        break;
      default:
        return false;
    }
  }
  return true;
}

InterruptedInstall CompleteInterruptedInstall(const std::wstring& journalFile) {
  if (journalFile.empty() || GetFileAttributesW(journalFile.c_str()) == INVALID_FILE_ATTRIBUTES)
    return InterruptedInstall::kNone;
  Journal journal;
  const bool read = ReadJournal(journalFile, &journal);
  // Returns before the deletion below, because a running installer still needs its journal.
  if (read && ProcessRuns(journal.pid, journal.started)) return InterruptedInstall::kRunning;
  InterruptedInstall outcome = InterruptedInstall::kIgnored;
  if (read && JournalIsSafe(journal, ProtectedFolders(), JournalOutsideFolders(), OpensAsSameFolder)) {
    ElevatedBundleUndo = UndoElevatedBundles;
    UndoJournal(journal);
    outcome = InterruptedInstall::kUndone;
  }
  // Reached for undone, unreadable and rejected journals alike, so a rejected one is not looked at
  // again at the next start.
  DeleteFileW(journalFile.c_str());
  return outcome;
}

bool CompleteInterruptedInstalls() {
  const std::wstring prefix = JournalPrefix();
  if (prefix.empty()) return false;
  // The search yields bare file names, so the folder part of the prefix, up to and including its
  // last backslash, is put back in front.
  const std::wstring folder = prefix.substr(0, prefix.rfind(L'\\') + 1);
  bool undone = false;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((prefix + L"*.journal").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  do {
    if (CompleteInterruptedInstall(folder + found.cFileName) == InterruptedInstall::kUndone) undone = true;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return undone;
}
