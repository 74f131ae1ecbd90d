// The release files that an unpacking could not write. A file that already existed (an earlier
// release's, in an upgrade over it) would otherwise pass the file check after the unpacking with
// its old content.
#pragma once

#include <windows.h>

#include <string>

// Notes that `path` could not be created or written whole, with the system's error code. Any
// worker may call it; the first note is kept.
void NoteUnwrittenFile(const std::wstring& path, DWORD error);

// The first noted file and its error code; false when every file was written.
bool FirstUnwrittenFile(std::wstring* path, DWORD* error);

// Forgets the notes, before an unpacking.
void ForgetUnwrittenFiles();
