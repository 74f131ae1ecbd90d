/*
 * Builds a write-ahead record of one installation attempt in memory, appends it to disk in
 * batches, and reads such a record back. BeginJournal starts the attempt, the announcing calls
 * note changes, and CommitJournal or EndJournal closes it. Between attempts the announcing calls
 * change nothing, and those that return bool return true. The attempt lives in the variables of
 * the unnamed namespace; the helpers there take no lock and rely on the entry point that called
 * them to hold it. Parsing, reading and deleting an aside folder work on their arguments alone.
 */
#include "payload/install_journal.h"

#include <algorithm>

#include "app/decimal_text.h"

namespace {

// The unpacking workers note their folders at the same time; a slim lock costs far less code
// than the standard mutex.
SRWLOCK Lock = SRWLOCK_INIT;

// An SRW lock cannot be taken twice by one thread, so a function that has a Hold must not call
// another that makes one. CommitJournal clears Active itself for that reason: calling EndJournal
// there would hang.
struct Hold {
  Hold() { AcquireSRWLockExclusive(&Lock); }
  ~Hold() { ReleaseSRWLockExclusive(&Lock); }
};

bool Active = false;
// These keep their values after EndJournal, because UndoCurrentAttempt ends the attempt first and
// only then reads the file CurrentJournalFile names.
std::wstring File, Dir, Aside;
// NotedFolders lists folders already announced, made or not, so none is announced twice.
// Remembered waits for the next BeginJournal.
std::vector<std::wstring> NotedFolders, Remembered;
unsigned AsideCount = 0;
unsigned KeyBackups = 0;  // one backup key per journaled key
std::wstring Pending;  // lines not yet on disk

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Only adds to Pending. A pointer to an empty string still writes the second tab, which
// ParseJournal demands of a 'K' line; a null pointer leaves the field out.
void Note(wchar_t kind, const std::wstring& path, const std::wstring* aside = nullptr) {
  Pending += kind;
  Pending += L'\t';
  Pending += path;
  if (aside) {
    Pending += L'\t';
    Pending += *aside;
  }
  Pending += L'\n';
}

// Appended and flushed before the changes the lines announce are made.
void Flush(DWORD disposition = OPEN_ALWAYS) {
  // With FILE_APPEND_DATA each write lands at the end of the file. BeginJournal passes
  // CREATE_ALWAYS to drop what an earlier journal left there; later batches extend it.
  HANDLE file = CreateFileW(File.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, disposition,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(file, Pending.data(), static_cast<DWORD>(Pending.size() * sizeof(wchar_t)), &written,
              nullptr);
    FlushFileBuffers(file);
    CloseHandle(file);
  }
  Pending.clear();
}

bool Noted(const std::wstring& folder) {
  return std::find(NotedFolders.begin(), NotedFolders.end(), folder) != NotedFolders.end();
}

// The folders up to `folder` that do not exist yet, outermost first.
std::vector<std::wstring> Missing(const std::wstring& folder) {
  std::vector<std::wstring> missing;
  for (std::wstring at = folder; !Noted(at) && !Exists(at);) {
    missing.insert(missing.begin(), at);
    const size_t cut = at.rfind(L'\\');
    if (cut == std::wstring::npos || cut < 3) break;  // a drive's root is never made
    at.resize(cut);
  }
  return missing;
}

// UndoJournal walks the entries backwards, so folders noted outermost first are removed innermost
// first, each one after those inside it.
void NoteFolder(const std::wstring& folder) {
  NotedFolders.push_back(folder);
  Note(L'D', folder);
}

void NoteFolders(const std::wstring& folder) {
  for (const std::wstring& missing : Missing(folder)) NoteFolder(missing);
}

void NoteParent(const std::wstring& path) { NoteFolders(path.substr(0, path.rfind(L'\\'))); }

// When the folder is already there, CreateDirectoryW fails and nothing changes, so repeated calls
// do no harm.
void MakeAside() {
  if (CreateDirectoryW(Aside.c_str(), nullptr)) SetFileAttributesW(Aside.c_str(), FILE_ATTRIBUTE_HIDDEN);
}

std::wstring NextAside() {
  // The test sees the count before the increment: the first call makes the folder and returns
  // number 1. The folder may precede its 'R' line on disk, since the header lines already let the
  // undo work out its name.
  if (AsideCount++ == 0) MakeAside();
  return Aside + L"\\" + DecimalText(AsideCount);
}

// For process 4321 the first key ends in -4321, the next in -4321-1, then -4321-2. CommitJournal
// rebuilds the same names from the index alone.
std::wstring BackupKey(unsigned index) {
  return L"Software\\ZvSetup-backup-" + DecimalText(GetCurrentProcessId()) +
         (index ? L"-" + DecimalText(index) : std::wstring());
}

// Stops at the first character that is no digit, so "4321" followed by a tab and the start time
// yields 4321. Text without leading digits yields 0, which ParseJournal refuses as a process id.
uint64_t Number(const std::wstring& text) {
  uint64_t value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') break;
    value = value * 10 + static_cast<uint64_t>(c - L'0');
  }
  return value;
}

}  // namespace

constexpr wchar_t kAsidePrefix[] = L"~zvsetup.";

std::wstring AsideFolder(const std::wstring& installDir, DWORD pid) {
  return installDir + L"\\" + kAsidePrefix + DecimalText(pid);
}

bool IsAsideFolderName(const std::wstring& name) {
  const size_t prefix = sizeof(kAsidePrefix) / sizeof(wchar_t) - 1;
  // At least one and at most ten digits may follow the prefix, ten being the length of the largest
  // DWORD, 4294967295.
  if (name.size() <= prefix || name.size() > prefix + 10 || name.compare(0, prefix, kAsidePrefix) != 0)
    return false;
  for (size_t i = prefix; i < name.size(); ++i)
    if (name[i] < L'0' || name[i] > L'9') return false;
  return true;
}

// Beside the numbered files, under a name no number takes.
std::wstring BundleAsideCopy(const std::wstring& asideDir, const std::wstring& name) {
  return asideDir + L"\\vst3\\" + name;
}

void BeginJournal(const std::wstring& installDir, const std::wstring& journalFile) {
  Hold hold;
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  const DWORD pid = GetCurrentProcessId();
  File = journalFile;
  Dir = installDir;
  Aside = AsideFolder(installDir, pid);
  NotedFolders.clear();
  AsideCount = 0;
  KeyBackups = 0;
  // An empty file name means an attempt without a journal: Active stays false and nothing is
  // written.
  Active = !File.empty();
  // The creation time joins two 32-bit halves: high 2 and low 5 give 2 * 4294967296 + 5 =
  // 8589934597.
  Pending = L"ZVJOURNAL 1\nP\t" + DecimalText(pid) + L"\t" +
            DecimalText(static_cast<long long>((static_cast<uint64_t>(created.dwHighDateTime) << 32) |
                                               created.dwLowDateTime)) +
            L"\nI\t" + installDir + L"\n";
  // Made by the check of the directory, just before the attempt began.
  for (const std::wstring& folder : Remembered)
    if (Exists(folder) && !Noted(folder)) NoteFolder(folder);
  // Used once, so a later attempt does not claim these folders as its own and remove them in its
  // undo.
  Remembered.clear();
  NoteFolders(installDir);
  if (Active) Flush(CREATE_ALWAYS);
}

void RememberFoldersToMake(const std::wstring& folder) {
  Hold hold;
  // During an attempt NotedFolders belongs to that attempt and must not be cleared.
  if (Active) return;
  // The folders an earlier, ended attempt noted may be gone again (its undo removed them).
  NotedFolders.clear();
  Remembered = Missing(folder);
}

bool JournalActive() {
  Hold hold;
  return Active;
}

const std::wstring& CurrentJournalFile() { return File; }

void EndJournal() {
  Hold hold;
  Active = false;
  Pending.clear();
}

void JournalFolders(const std::wstring& folder) {
  Hold hold;
  if (!Active) return;
  NoteFolders(folder);
  Flush();
}

bool JournalPlanFiles(const std::vector<std::wstring>& paths, std::wstring* refused, DWORD* error) {
  Hold hold;
  if (!Active) return true;
  std::vector<std::pair<std::wstring, std::wstring>> moves;
  for (const std::wstring& path : paths) {
    NoteParent(path);
    if (IsFile(path)) {
      // Only the name is chosen here. Paths must be distinct: a file listed twice would get two
      // moves, and the second would find it gone and refuse the batch.
      moves.emplace_back(path, NextAside());
      Note(L'R', path, &moves.back().second);
    } else {
      Note(L'F', path);
    }
  }
  Flush();  // every move below is in the journal before it is made
  for (const auto& move : moves) {
    // Without flags the move neither replaces a file nor copies across volumes. Files moved before
    // a failure stay aside until the undo; for those not yet moved, PutBack finds no aside file
    // and leaves them alone.
    if (!MoveFileExW(move.first.c_str(), move.second.c_str(), 0)) {
      *error = GetLastError();
      *refused = move.first;
      return false;
    }
  }
  return true;
}

bool JournalBeforeWrite(const std::wstring& path) {
  Hold hold;
  if (!Active) return true;
  NoteParent(path);
  // A second call for a file this attempt created takes the 'R' path below; the backward undo puts
  // that version back first, then deletes it at the older 'F' line.
  if (!IsFile(path)) {
    Note(L'F', path);
    Flush();
    return true;
  }
  const std::wstring aside = NextAside();
  Note(L'R', path, &aside);
  Flush();
  // Elsewhere the aside folder may be on another volume, and the file is overwritten anyway.
  const bool inside = path.size() > Dir.size() && path[Dir.size()] == L'\\' &&
                      CompareStringOrdinal(path.c_str(), static_cast<int>(Dir.size()), Dir.c_str(),
                                           static_cast<int>(Dir.size()), TRUE) == CSTR_EQUAL;
  // The backslash test keeps siblings apart: with C:\App as the directory, C:\Apps\a.dll counts as
  // elsewhere. Neither call overwrites an existing aside file.
  return inside ? MoveFileExW(path.c_str(), aside.c_str(), 0) != 0
                : CopyFileW(path.c_str(), aside.c_str(), TRUE) != 0;
}

std::wstring MakeBundleAside(const std::wstring& name) {
  Hold hold;
  if (!Active) return {};
  MakeAside();
  const std::wstring copy = BundleAsideCopy(Aside, name);
  // CreateDirectoryW makes one level only, so the aside folder has to be made first.
  CreateDirectoryW(copy.substr(0, copy.rfind(L'\\')).c_str(), nullptr);
  return copy;
}

void JournalElevatedBundle(const std::wstring& bundlePath, const std::wstring& copy) {
  Hold hold;
  if (!Active) return;
  if (copy.empty()) Note(L'E', bundlePath);
  else Note(L'B', bundlePath, &copy);
  Flush();
}

void JournalKey(const std::wstring& keyPath) {
  Hold hold;
  if (!Active) return;
  // Stays empty when the key cannot be opened, and PutKeyBack then only deletes the key.
  std::wstring backup;
  HKEY source = nullptr, copy = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &source) == ERROR_SUCCESS) {
    backup = BackupKey(KeyBackups++);
    // RegCopyTreeW adds to what the target holds, so a key left under this name by an earlier
    // process with the same id would be mixed into the backup.
    RegDeleteTreeW(HKEY_CURRENT_USER, backup.c_str());
    if (RegCreateKeyExW(HKEY_CURRENT_USER, backup.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &copy, nullptr) == ERROR_SUCCESS) {
      RegCopyTreeW(source, nullptr, copy);
      RegCloseKey(copy);
    }
    RegCloseKey(source);
  }
  Note(L'K', keyPath, &backup);
  Flush();
}

void CommitJournal() {
  Hold hold;
  if (!Active) return;
  // Announcing calls flush before they release the lock, so this assignment discards no unsaved
  // lines.
  Pending = L"C\n";
  Flush();
  DeleteAsideFolder(Aside);
  for (unsigned i = 0; i < KeyBackups; ++i) RegDeleteTreeW(HKEY_CURRENT_USER, BackupKey(i).c_str());
  // Goes last: if the process dies earlier, the marked journal still names the leftovers for
  // UndoJournal to remove.
  DeleteFileW(File.c_str());
  Active = false;
}

bool ParseJournal(const std::wstring& text, Journal* journal) {
  // Filled apart from the caller's journal, which stays untouched when the text is refused.
  Journal out;
  size_t start = 0;
  bool first = true;
  for (size_t end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1) {
    const std::wstring line = text.substr(start, end - start);
    if (first) {
      if (line != L"ZVJOURNAL 1") return false;
      first = false;
      continue;
    }
    const size_t tab = line.find(L'\t');
    // Holds everything after the first tab, so for 'R', 'K' and 'B' it still contains both fields,
    // split at `second`.
    const std::wstring path = tab == std::wstring::npos ? std::wstring() : line.substr(tab + 1);
    const size_t second = path.find(L'\t');
    if (line == L"C") {
      out.committed = true;
    } else if (tab != 1 || path.empty()) {
      // One malformed or unknown line refuses the whole journal, so no undo runs on
      // half-understood entries.
      return false;
    } else if (line[0] == L'P') {
      out.pid = static_cast<DWORD>(Number(path));
      out.started = second == std::wstring::npos ? 0 : Number(path.substr(second + 1));
    } else if (line[0] == L'I') {
      out.installDir = path;
    } else if ((line[0] == L'R' || line[0] == L'K' || line[0] == L'B') && second != std::wstring::npos) {
      out.entries.push_back({line[0], path.substr(0, second), path.substr(second + 1)});
    } else if ((line[0] == L'F' || line[0] == L'D' || line[0] == L'E') &&
               second == std::wstring::npos) {
      out.entries.push_back({line[0], path, {}});
    } else {
      return false;
    }
  }
  if (first || out.pid == 0 || out.installDir.empty()) return false;
  out.asideDir = AsideFolder(out.installDir, out.pid);
  *journal = out;
  return true;
}

bool ReadJournal(const std::wstring& path, Journal* journal) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size = {};
  std::wstring text;
  DWORD got = 0;
  // The limit, 268435456 bytes, also keeps the length within the DWORD that ReadFile takes.
  bool read = GetFileSizeEx(file, &size) && size.QuadPart < (256 << 20);
  if (read) {
    // The division drops an odd last byte, half a character from a write cut short.
    text.resize(static_cast<size_t>(size.QuadPart) / sizeof(wchar_t));
    read = ReadFile(file, &text[0], static_cast<DWORD>(text.size() * sizeof(wchar_t)), &got, nullptr);
  }
  CloseHandle(file);
  return read && ParseJournal(text, journal);
}

void DeleteAsideFolder(const std::wstring& dir) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((dir + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName, path = dir + L"\\" + name;
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        // DeleteFileW refuses read-only files, so the attribute is cleared first.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
      } else if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        RemoveDirectoryW(path.c_str());  // a link is never entered
      } else if (name != L"." && name != L"..") {
        DeleteAsideFolder(path);  // a bundle's copy
      }
    } while (FindNextFileW(search, &found));
    // The open search holds the folder, so it is closed before the removal, which succeeds only on
    // an empty folder.
    FindClose(search);
  }
  RemoveDirectoryW(dir.c_str());
}
