#include "payload/journal_undo.h"

#include <shlobj.h>

#include "app/stop_request.h"

namespace {

bool Gone(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The earlier file goes back where it was; the plug-in step may have removed its folder.
bool PutBack(const JournalEntry& entry) {
  if (!Exists(entry.aside)) return true;  // never moved: the earlier file is still in place
  SHCreateDirectoryExW(nullptr, entry.path.substr(0, entry.path.rfind(L'\\')).c_str(), nullptr);
  SetFileAttributesW(entry.path.c_str(), FILE_ATTRIBUTE_NORMAL);
  return MoveFileExW(entry.aside.c_str(), entry.path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != 0;
}

bool RemoveFile(const std::wstring& path) {
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  return DeleteFileW(path.c_str()) || Gone(GetLastError());
}

bool PutKeyBack(const JournalEntry& entry) {
  const LSTATUS removed = RegDeleteTreeW(HKEY_CURRENT_USER, entry.path.c_str());
  if (removed != ERROR_SUCCESS && removed != ERROR_FILE_NOT_FOUND) return false;
  if (entry.aside.empty()) return true;  // there was none before
  HKEY backup = nullptr, key = nullptr;
  bool back = false;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, entry.aside.c_str(), 0, KEY_READ, &backup) == ERROR_SUCCESS) {
    back = RegCreateKeyExW(HKEY_CURRENT_USER, entry.path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                           nullptr, &key, nullptr) == ERROR_SUCCESS &&
           RegCopyTreeW(backup, nullptr, key) == ERROR_SUCCESS;
    if (key) RegCloseKey(key);
    RegCloseKey(backup);
  }
  if (back) RegDeleteTreeW(HKEY_CURRENT_USER, entry.aside.c_str());
  return back;
}

}  // namespace

bool (*ElevatedBundleUndo)(const Journal& journal, const std::vector<std::wstring>& added,
                           const std::vector<std::wstring>& replaced) = nullptr;

UndoOutcome UndoJournal(const Journal& journal) {
  UndoOutcome outcome;
  std::vector<std::wstring> added, replaced;
  // One elevated step (one consent prompt) for every bundle it copied; it checks the
  // registration this attempt wrote, so it runs before that key goes back.
  const auto elevatedUndo = [&] {
    if ((!added.empty() || !replaced.empty()) &&
        (!ElevatedBundleUndo || !ElevatedBundleUndo(journal, added, replaced))) {
      outcome.left.insert(outcome.left.end(), added.begin(), added.end());
      outcome.left.insert(outcome.left.end(), replaced.begin(), replaced.end());
    }
    added.clear();
    replaced.clear();
  };
  for (auto it = journal.entries.rbegin(); it != journal.entries.rend(); ++it) {
    if (journal.committed) {
      if (it->kind == L'K' && !it->aside.empty()) RegDeleteTreeW(HKEY_CURRENT_USER, it->aside.c_str());
      continue;
    }
    bool done = true;
    if (it->kind == L'R') done = PutBack(*it);
    if (it->kind == L'F') done = RemoveFile(it->path);
    if (it->kind == L'K') {
      elevatedUndo();
      done = PutKeyBack(*it);
    }
    if (it->kind == L'E') added.push_back(it->path);
    // Without its copy the step would only remove the bundle; the new one stays rather.
    if (it->kind == L'B') (Exists(it->aside) ? replaced : outcome.left).push_back(it->path);
    if (!done) outcome.left.push_back(it->kind == L'K' ? L"HKEY_CURRENT_USER\\" + it->path : it->path);
  }
  elevatedUndo();
  // An earlier file that could not be put back stays in the aside folder rather than be lost.
  if (outcome.Restored()) DeleteAsideFolder(journal.asideDir);
  for (auto it = journal.entries.rbegin(); it != journal.entries.rend(); ++it)
    if (it->kind == L'D' && !journal.committed) RemoveDirectoryW(it->path.c_str());
  return outcome;
}

UndoOutcome UndoCurrentAttempt() {
  UndoOutcome outcome;
  if (!JournalActive()) return outcome;
  EndJournal();
  Journal journal;
  if (ReadJournal(CurrentJournalFile(), &journal)) outcome = UndoJournal(journal);
  DeleteFileW(CurrentJournalFile().c_str());
  return outcome;
}

UndoOutcome StopAndUndoInstallation(DWORD waitMs) {
  RequestStop();
  WaitForJobs(waitMs);
  return UndoCurrentAttempt();
}

std::wstring UndoOutcomeText(const UndoOutcome& outcome) {
  if (outcome.Restored()) return L"本次安装所做的更改已全部撤销，电脑已恢复到安装前的状态。";
  std::wstring text = L"本次安装已撤销，但以下项目无法删除或恢复（可能被其他程序占用）：";
  for (size_t i = 0; i < outcome.left.size() && i < 5; ++i) text += L"\n" + outcome.left[i];
  if (outcome.left.size() > 5) text += L"\n……";
  return text;
}
