// Extraction of a 7z archive into a folder, publishing PayloadProgress as it goes. The calling
// thread opens the archive and writes the files without data; the folders are then decoded on a
// few workers at once (unpack_workers.h), each writing its folder's files as it goes
// (folder_files.h), with the bytes written counted across all of them (entry_output.h).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "payload/archive_source.h"
#include "payload/entry_output.h"  // UnpackPercent, EntryRelativePath

// Writes every file of the archive below `targetDir`. False only when the archive cannot be
// opened; files that cannot be decoded, fail their CRC, carry an unsafe name or cannot be written
// are skipped.
bool UnpackArchive(const BYTE* archive, size_t length, const std::wstring& targetDir);

// The same for an archive read through streams over `source`.
bool UnpackArchiveSource(const ArchiveSource& source, const std::wstring& targetDir);

// How many workers the last unpacking of this process decoded on (for the benchmark).
unsigned LastUnpackWorkers();
