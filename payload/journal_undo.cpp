#include "payload/journal_undo.h"

#include <windows.h>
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
  const size_t cut = entry.path.rfind(L'\\');
  if (cut != std::wstring::npos && !Exists(entry.path.substr(0, cut)))
    SHCreateDirectoryExW(nullptr, entry.path.substr(0, cut).c_str(), nullptr);
  SetFileAttributesW(entry.path.c_str(), FILE_ATTRIBUTE_NORMAL);
  return MoveFileExW(entry.aside.c_str(), entry.path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != 0;
}

bool RemoveFile(const std::wstring& path) {
  if (DeleteFileW(path.c_str())) return true;
  if (Gone(GetLastError())) return true;
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  return DeleteFileW(path.c_str()) || Gone(GetLastError());
}

bool PutKeyBack(const JournalEntry& entry) {
  const LSTATUS removed = RegDeleteKeyW(HKEY_CURRENT_USER, entry.path.c_str());
  if (removed != ERROR_SUCCESS && removed != ERROR_FILE_NOT_FOUND) return false;
  if (entry.aside.empty() || entry.aside[0] != L'+') return true;  // it did not exist before
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, entry.path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  RestoreKeyValues(key, entry.aside.substr(1));
  RegCloseKey(key);
  return true;
}

}  // namespace

UndoOutcome UndoJournal(const Journal& journal) {
  UndoOutcome outcome;
  if (!journal.committed) {
    for (auto it = journal.entries.rbegin(); it != journal.entries.rend(); ++it) {
      bool done = true;
      if (it->kind == L'R') {
        done = PutBack(*it);
      } else if (it->kind == L'F') {
        done = RemoveFile(it->path);
      } else if (it->kind == L'K') {
        done = PutKeyBack(*it);
        if (!done) outcome.left.push_back(L"HKEY_CURRENT_USER\\" + it->path);
        continue;
      }
      if (!done) outcome.left.push_back(it->path);
    }
  }
  // An earlier file that could not be put back stays in the aside folder rather than be lost.
  if (outcome.Restored()) DeleteAsideFolder(journal.asideDir);
  for (auto it = journal.entries.rbegin(); it != journal.entries.rend(); ++it)
    if (it->kind == L'D' && !journal.committed) RemoveDirectoryW(it->path.c_str());
  return outcome;
}

UndoOutcome UndoCurrentAttempt() {
  if (!JournalActive()) return {};
  const UndoOutcome outcome = UndoJournal(CurrentJournal());
  if (!CurrentJournalFile().empty()) DeleteFileW(CurrentJournalFile().c_str());
  EndJournal();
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
