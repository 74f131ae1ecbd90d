// What one installation attempt changed, so that a cancelled, failed or killed attempt can be
// undone: the files it created, the files it replaced (moved aside first into a hidden folder
// of the attempt), the folders it created and the registry key it wrote with the values the key
// held before. The journal goes to disk ahead of each batch of changes and is flushed, so an
// attempt that was killed is undone at the next start (journal_undo.h).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct JournalEntry {
  wchar_t kind = 0;    // 'F' file created, 'R' file replaced, 'D' folder created, 'K' key written
  std::wstring path;   // 'K': the key below HKEY_CURRENT_USER
  std::wstring aside;  // 'R': where the earlier file waits; 'K': its earlier values (EncodeKey)
};

struct Journal {
  DWORD pid = 0;
  uint64_t started = 0;  // the process's creation time, so a reused id is told apart
  std::wstring installDir;
  std::wstring asideDir;
  bool committed = false;
  std::vector<JournalEntry> entries;
};

// Starts the journal of an attempt to install into `installDir` (before the directory is made),
// kept in `journalFile`; notes the folders up to `installDir` that do not exist yet.
void BeginJournal(const std::wstring& installDir, const std::wstring& journalFile);
bool JournalActive();

// Notes the folders up to and including `folder` that do not exist yet, before they are made.
void JournalFolders(const std::wstring& folder);

// Before the unpacking: notes every file and missing folder of `paths` in one batch and moves the
// files that exist aside. False when one cannot be moved (another program holds it), with its
// path and the system's error; nothing must then be written.
bool JournalPlanFiles(const std::vector<std::wstring>& paths, std::wstring* refused, DWORD* error);

// Before one file is written outside the unpacking: its missing folders, and the file itself as
// created, or moved aside (inside the installation directory) or copied aside (elsewhere) when
// it exists. False when the earlier file cannot be set aside.
bool JournalBeforeWrite(const std::wstring& path);

// Before the key `keyPath` below HKEY_CURRENT_USER is written: its present values.
void JournalKey(const std::wstring& keyPath);

// Success: the files set aside are deleted and the journal with them. A commit mark goes first,
// so an attempt killed meanwhile never puts half of them back.
void CommitJournal();

// Removes an aside folder and the files in it (it holds nothing else).
void DeleteAsideFolder(const std::wstring& dir);

// The journal of this attempt (for the undo), and its file.
const Journal& CurrentJournal();
const std::wstring& CurrentJournalFile();
// Forgets the attempt once it has been undone.
void EndJournal();

// The journal as stored, and back. Decode is false for a text that is no journal.
std::wstring EncodeJournal(const Journal& journal);
bool DecodeJournal(const std::wstring& text, Journal* journal);

// A key's values as one line of text, and back (name, type and bytes of each value).
std::wstring EncodeKeyValues(HKEY key);
void RestoreKeyValues(HKEY key, const std::wstring& encoded);
