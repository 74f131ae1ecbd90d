#include "payload/install_journal.h"

#include <mutex>
#include <set>

#include "app/decimal_text.h"

namespace {

std::mutex Lock;
bool Active = false;
Journal Current;
std::wstring File;
std::set<std::wstring> NotedFolders;
unsigned AsideCount = 0;

uint64_t ProcessStarted() {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  return (static_cast<uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Inside(const std::wstring& path, const std::wstring& dir) {
  return path.size() > dir.size() && path[dir.size()] == L'\\' &&
         CompareStringOrdinal(path.c_str(), static_cast<int>(dir.size()), dir.c_str(),
                              static_cast<int>(dir.size()), TRUE) == CSTR_EQUAL;
}

// Written beside and renamed over the old one, so a kill mid-write never leaves half a journal.
void Save() {
  if (File.empty()) return;
  const std::wstring text = EncodeJournal(Current);
  const std::wstring temporary = File + L".new";
  HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  const DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  const bool whole = WriteFile(file, text.data(), bytes, &written, nullptr) && written == bytes;
  FlushFileBuffers(file);
  CloseHandle(file);
  if (!whole ||
      !MoveFileExW(temporary.c_str(), File.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    DeleteFileW(temporary.c_str());
}

void NoteFolders(const std::wstring& folder) {
  std::vector<std::wstring> missing;
  for (std::wstring at = folder; !at.empty() && !NotedFolders.count(at) && !Exists(at);) {
    missing.push_back(at);
    const size_t cut = at.rfind(L'\\');
    if (cut == std::wstring::npos || cut < 3) break;  // "D:\" itself is never made
    at.resize(cut);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    NotedFolders.insert(*it);
    Current.entries.push_back({L'D', *it, {}});
  }
}

void NoteParent(const std::wstring& path) {
  const size_t cut = path.rfind(L'\\');
  if (cut != std::wstring::npos) NoteFolders(path.substr(0, cut));
}

std::wstring NextAside() {
  if (AsideCount++ == 0 && CreateDirectoryW(Current.asideDir.c_str(), nullptr))
    SetFileAttributesW(Current.asideDir.c_str(), FILE_ATTRIBUTE_HIDDEN);
  return Current.asideDir + L"\\" + DecimalText(AsideCount);
}

void AppendHex(std::wstring& out, const BYTE* bytes, size_t size) {
  static const wchar_t digits[] = L"0123456789abcdef";
  for (size_t i = 0; i < size; ++i) {
    out.push_back(digits[bytes[i] >> 4]);
    out.push_back(digits[bytes[i] & 15]);
  }
}

unsigned Nibble(wchar_t c) { return c <= L'9' ? c - L'0' : c - L'a' + 10; }

std::vector<BYTE> FromHex(const std::wstring& text) {
  std::vector<BYTE> bytes;
  for (size_t i = 0; i + 1 < text.size(); i += 2)
    bytes.push_back(static_cast<BYTE>((Nibble(text[i]) << 4) | Nibble(text[i + 1])));
  return bytes;
}

// Decimal digits; anything else ends the number.
uint64_t Number(const std::wstring& text) {
  uint64_t value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') break;
    value = value * 10 + static_cast<uint64_t>(c - L'0');
  }
  return value;
}

std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator) {
  std::vector<std::wstring> parts;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::wstring::npos; start = at + 1)
    parts.push_back(text.substr(start, at - start));
  parts.push_back(text.substr(start));
  return parts;
}

}  // namespace

void BeginJournal(const std::wstring& installDir, const std::wstring& journalFile) {
  std::lock_guard<std::mutex> hold(Lock);
  Current = Journal{};
  Current.pid = GetCurrentProcessId();
  Current.started = ProcessStarted();
  Current.installDir = installDir;
  Current.asideDir = installDir + L"\\~zvsetup." + DecimalText(Current.pid);
  File = journalFile;
  NotedFolders.clear();
  AsideCount = 0;
  Active = true;
  NoteFolders(installDir);
  Save();
}

bool JournalActive() {
  std::lock_guard<std::mutex> hold(Lock);
  return Active;
}

void JournalFolders(const std::wstring& folder) {
  std::lock_guard<std::mutex> hold(Lock);
  if (!Active) return;
  NoteFolders(folder);
  Save();
}

bool JournalPlanFiles(const std::vector<std::wstring>& paths, std::wstring* refused, DWORD* error) {
  std::lock_guard<std::mutex> hold(Lock);
  if (!Active) return true;
  std::vector<size_t> replaced;
  for (const std::wstring& path : paths) {
    NoteParent(path);
    if (IsFile(path)) {
      replaced.push_back(Current.entries.size());
      Current.entries.push_back({L'R', path, NextAside()});
    } else {
      Current.entries.push_back({L'F', path, {}});
    }
  }
  Save();  // every move below is in the journal before it is made
  for (size_t k : replaced) {
    const JournalEntry& entry = Current.entries[k];
    if (!MoveFileExW(entry.path.c_str(), entry.aside.c_str(), 0)) {
      *error = GetLastError();
      *refused = entry.path;
      return false;
    }
  }
  return true;
}

bool JournalBeforeWrite(const std::wstring& path) {
  std::lock_guard<std::mutex> hold(Lock);
  if (!Active) return true;
  NoteParent(path);
  if (!IsFile(path)) {
    Current.entries.push_back({L'F', path, {}});
    Save();
    return true;
  }
  const std::wstring aside = NextAside();
  Current.entries.push_back({L'R', path, aside});
  Save();
  // Elsewhere the aside folder may be on another volume, and the file is overwritten anyway.
  return Inside(path, Current.installDir) ? MoveFileExW(path.c_str(), aside.c_str(), 0) != 0
                                          : CopyFileW(path.c_str(), aside.c_str(), TRUE) != 0;
}

void JournalKey(const std::wstring& keyPath) {
  std::lock_guard<std::mutex> hold(Lock);
  if (!Active) return;
  HKEY key = nullptr;
  std::wstring before = L"-";
  if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
    before = L"+" + EncodeKeyValues(key);
    RegCloseKey(key);
  }
  Current.entries.push_back({L'K', keyPath, before});
  Save();
}

void CommitJournal() {
  std::lock_guard<std::mutex> hold(Lock);
  if (!Active) return;
  Current.committed = true;
  Save();
  DeleteAsideFolder(Current.asideDir);
  if (!File.empty()) DeleteFileW(File.c_str());
  Active = false;
}

void DeleteAsideFolder(const std::wstring& dir) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((dir + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring path = dir + L"\\" + found.cFileName;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(path.c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(dir.c_str());
}

const Journal& CurrentJournal() { return Current; }
const std::wstring& CurrentJournalFile() { return File; }

void EndJournal() {
  std::lock_guard<std::mutex> hold(Lock);
  Active = false;
  Current = Journal{};
  NotedFolders.clear();
}

std::wstring EncodeJournal(const Journal& journal) {
  std::wstring text = L"ZVJOURNAL 1\n";
  text += L"P\t" + DecimalText(journal.pid) + L"\t" + DecimalText(static_cast<long long>(journal.started)) + L"\n";
  text += L"I\t" + journal.installDir + L"\nA\t" + journal.asideDir + L"\n";
  for (const JournalEntry& entry : journal.entries) {
    text += entry.kind;
    text += L"\t" + entry.path;
    if (entry.kind == L'R' || entry.kind == L'K') text += L"\t" + entry.aside;
    text += L"\n";
  }
  if (journal.committed) text += L"C\n";
  return text;
}

bool DecodeJournal(const std::wstring& text, Journal* journal) {
  std::vector<std::wstring> lines = Split(text, L'\n');
  if (lines.size() < 4 || lines[0] != L"ZVJOURNAL 1") return false;
  Journal out;
  bool header = false;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::wstring> fields = Split(lines[i], L'\t');
    const std::wstring& tag = fields[0];
    if (tag.empty() && fields.size() == 1) continue;
    if (tag == L"P" && fields.size() == 3) {
      out.pid = static_cast<DWORD>(Number(fields[1]));
      out.started = Number(fields[2]);
      header = true;
    } else if (tag == L"I" && fields.size() == 2) {
      out.installDir = fields[1];
    } else if (tag == L"A" && fields.size() == 2) {
      out.asideDir = fields[1];
    } else if (tag == L"C" && fields.size() == 1) {
      out.committed = true;
    } else if ((tag == L"F" || tag == L"D") && fields.size() == 2 && !fields[1].empty()) {
      out.entries.push_back({tag[0], fields[1], {}});
    } else if ((tag == L"R" || tag == L"K") && fields.size() == 3 && !fields[1].empty()) {
      out.entries.push_back({tag[0], fields[1], fields[2]});
    } else {
      return false;
    }
  }
  if (!header || out.installDir.empty() || out.asideDir.empty()) return false;
  *journal = out;
  return true;
}

std::wstring EncodeKeyValues(HKEY key) {
  std::wstring out;
  for (DWORD index = 0;; ++index) {
    wchar_t name[16384];
    DWORD nameLength = 16384, type = 0, size = 0;
    if (RegEnumValueW(key, index, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
      break;
    std::vector<BYTE> data(size + 1);
    nameLength = 16384;
    if (RegEnumValueW(key, index, name, &nameLength, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
      break;
    AppendHex(out, reinterpret_cast<const BYTE*>(name), nameLength * sizeof(wchar_t));
    out += L":" + DecimalText(type) + L":";
    AppendHex(out, data.data(), size);
    out += L";";
  }
  return out;
}

void RestoreKeyValues(HKEY key, const std::wstring& encoded) {
  for (const std::wstring& item : Split(encoded, L';')) {
    const std::vector<std::wstring> parts = Split(item, L':');
    if (parts.size() != 3) continue;
    const std::vector<BYTE> nameBytes = FromHex(parts[0]);
    const std::wstring name(reinterpret_cast<const wchar_t*>(nameBytes.data()),
                            nameBytes.size() / sizeof(wchar_t));
    const std::vector<BYTE> data = FromHex(parts[2]);
    RegSetValueExW(key, name.c_str(), 0, static_cast<DWORD>(Number(parts[1])),
                   data.empty() ? nullptr : data.data(), static_cast<DWORD>(data.size()));
  }
}
