// Writing one extracted file into place.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// The call that writes file bytes, WriteFile unless a test replaced it.
using WriteFileFunction = BOOL(WINAPI*)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);

// Lets a test make writes fail or stop short; nullptr restores WriteFile.
void SetWriteFileHookForTesting(WriteFileFunction hook);

// The byte count of the next WriteFile call when `remaining` bytes are left: 1 MiB at most.
// Larger calls gain nothing, and on some systems cost many times as much per byte as calls of
// 1 MiB (the system copies one call into its cache in one go); smaller ones add calls.
DWORD NextWriteChunk(uint64_t remaining);

// A file written piece by piece, as its bytes come out of a decoder.
struct OutputFile {
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::wstring path;
  bool intact = true;  // every piece so far was written whole
  DWORD error = 0;     // why a piece was not, when it was not
};

// Creates or truncates `path` (write access, no sharing). False when it cannot be created.
// `shared`: other handles may write it at the same time (OpenOutputFileAt), for a file written
// in ranges on several workers.
bool CreateOutputFile(const std::wstring& path, OutputFile& file, bool shared = false);

// Sets the file's size before its bytes arrive; a failure leaves the file no longer intact.
bool SetOutputFileSize(OutputFile& file, uint64_t size);

// A second handle on a shared output file, writing from `offset` on. Closed with
// CloseOutputFile: the file's fate is decided through the handle that created it.
bool OpenOutputFileAt(const std::wstring& path, uint64_t offset, OutputFile& file);
void CloseOutputFile(OutputFile& file);

// Appends `length` bytes; after a failed or short write the file is no longer intact and further
// pieces are dropped. Returns whether the file is still intact.
bool AppendOutputFile(OutputFile& file, const BYTE* data, uint64_t length);

// Closes the file and deletes it again unless `keep` holds and it is intact, so a truncated or
// refused file never passes for an installed one. True when the file stays; a file meant to be
// kept that was not written whole is noted (NoteUnwrittenFile).
bool FinishOutputFile(OutputFile& file, bool keep);

// Creates or truncates `path` (write access, no sharing) and writes the `length` bytes at `data`.
// A file that was created but not completely written is deleted again, so a truncated file never
// passes for an installed one. True when the whole file is on disk.
bool WriteWholeFile(const std::wstring& path, const BYTE* data, uint64_t length);
