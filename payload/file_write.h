// Writing one extracted file into place.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// The call that writes file bytes, WriteFile unless a test replaced it.
using WriteFileFunction = BOOL(WINAPI*)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);

// Lets a test make writes fail or stop short; nullptr restores WriteFile.
void SetWriteFileHookForTesting(WriteFileFunction hook);

// The byte count of the next WriteFile call when `remaining` bytes are left: all of them while
// they fit one call's 32-bit count, else 1 GiB.
DWORD NextWriteChunk(uint64_t remaining);

// Creates or truncates `path` (write access, no sharing) and writes the `length` bytes at `data`.
// A file that was created but not completely written is deleted again, so a truncated file never
// passes for an installed one. True when the whole file is on disk.
bool WriteWholeFile(const std::wstring& path, const BYTE* data, uint64_t length);
