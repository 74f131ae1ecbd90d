// What one installation attempt changed, so that a cancelled, failed or killed attempt can be
// undone: the files it created, the files it replaced (moved aside first into a hidden folder
// of the attempt), the folders it created, the registry key it wrote (copied aside first when
// it existed) and the plug-in bundles the elevated step copied (an earlier one copied aside). The journal is a file of lines, appended and flushed ahead of each batch of
// changes; the undo reads it back whether this process wrote it or one that was killed.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct JournalEntry {
  // 'F' file created, 'R' file replaced, 'D' folder created, 'K' key written, 'E' plug-in bundle
  // copied by the elevated step, 'B' an earlier bundle it overwrote (their undo needs that step)
  wchar_t kind = 0;
  std::wstring path;   // 'K': the key below HKEY_CURRENT_USER
  std::wstring aside;  // 'R', 'B': where the earlier file or bundle waits; 'K': the earlier key or ""
};

struct Journal {
  DWORD pid = 0;
  uint64_t started = 0;  // the process's creation time, so a reused id is told apart
  std::wstring installDir;
  std::wstring asideDir;  // installDir + "\~zvsetup." + pid
  bool committed = false;
  std::vector<JournalEntry> entries;
};

// Starts the journal of an attempt to install into `installDir` (before the directory is made)
// in `journalFile`, and notes the folders up to `installDir` that do not exist yet.
void BeginJournal(const std::wstring& installDir, const std::wstring& journalFile);
bool JournalActive();

// The check before an attempt may make the directory already: the folders it is about to make,
// for the journal of the attempt that follows.
void RememberFoldersToMake(const std::wstring& folder);
const std::wstring& CurrentJournalFile();
// Forgets the attempt (after its undo); the file is left to the caller.
void EndJournal();

// Notes the folders up to and including `folder` that do not exist yet, before they are made.
void JournalFolders(const std::wstring& folder);

// Before the unpacking: notes every file and missing folder of `paths` in one batch and moves the
// files that exist aside. False when one cannot be moved (another program holds it), with its
// path and the system's error; nothing must then be written.
bool JournalPlanFiles(const std::vector<std::wstring>& paths, std::wstring* refused, DWORD* error);

// Before one file is written outside the unpacking: its missing folders, and the file as created,
// or moved aside (inside the installation directory) or copied aside (elsewhere) when it exists.
// False when the earlier file cannot be set aside.
bool JournalBeforeWrite(const std::wstring& path);

// Where this attempt keeps its copy of the common folder's bundle `name` before the elevated step
// overwrites it (the folder it goes in made, the aside folder hidden); "" without a journal.
std::wstring MakeBundleAside(const std::wstring& name);

// Before the elevated step copies the bundle `bundlePath`: with no `copy` it did not exist (the
// undo removes it), else the earlier bundle's complete copy is at `copy` (the undo puts it back).
void JournalElevatedBundle(const std::wstring& bundlePath, const std::wstring& copy = {});

// Before the key `keyPath` below HKEY_CURRENT_USER is written: a copy of it when it exists.
void JournalKey(const std::wstring& keyPath);

// Success: what was set aside is deleted, then the journal. A commit mark goes first, so an
// attempt killed meanwhile never puts half of it back.
void CommitJournal();

// The journal text as written, read back; false for a text that is no journal. A last line cut
// short by a kill is left out.
bool ParseJournal(const std::wstring& text, Journal* journal);
bool ReadJournal(const std::wstring& file, Journal* journal);

// The aside folder of `installDir` for process `pid`.
std::wstring AsideFolder(const std::wstring& installDir, DWORD pid);
// An aside folder's own name: "~zvsetup." and a process id, nothing that leads elsewhere.
bool IsAsideFolderName(const std::wstring& name);
// Where the aside folder `asideDir` keeps its copy of the common folder's bundle `name`.
std::wstring BundleAsideCopy(const std::wstring& asideDir, const std::wstring& name);
// Removes an aside folder and the files and bundle copies in it (it holds nothing else).
void DeleteAsideFolder(const std::wstring& dir);
