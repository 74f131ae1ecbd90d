// Where an archive entry goes and how the bytes written count towards PayloadProgress; shared by
// every worker of one unpacking.
#pragma once

#include <windows.h>

#include <7z.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "payload/file_write.h"

// The byte counts of one unpacking. Files count when their bytes are right and their name is
// safe, whether or not the disk took them; the manifest check reports what is missing.
struct UnpackTally {
  std::atomic<int32_t>* progress = nullptr;  // where the percentage goes (PayloadProgress)
  uint64_t total = 0;  // unpacked size of every file
  std::atomic<uint64_t> processed{0};
  std::atomic<bool> counted{false};  // some file has been counted
};

// Adds a file's bytes and raises the progress to match; workers finish files in any order, so
// the published value only ever rises.
void CountEntry(UnpackTally& tally, uint64_t bytes);

// Takes a counted file back (its folder turned out damaged after it was written).
void UncountEntry(UnpackTally& tally, uint64_t bytes);

// After the last file: the progress as the files that stayed counted make it, if any counted.
void PublishUnpackedProgress(const UnpackTally& tally);

// PayloadProgress after `processed` of `total` bytes: 10 + the integer part of 90 × processed ÷
// total, or 100 when there is nothing to unpack.
int32_t UnpackPercent(uint64_t processed, uint64_t total);

// An archive entry name (UTF-16, up to its terminator) as a path relative to the target, with
// every "/" turned into "\".
std::wstring EntryRelativePath(const UInt16* name);

// targetDir + "\" + the entry's name with "/" turned into "\"; false for a name that is not a
// safe relative path, which is never written.
bool EntryTargetPath(const CSzArEx& db, UInt32 index, const std::wstring& targetDir,
                     std::wstring* path);

// Creates the folders above `path` and the file itself. Workers may be creating the same
// folders at the same moment, so a path that vanished under one attempt gets a second.
// `shared` as CreateOutputFile takes it.
bool CreateEntryFile(const std::wstring& path, OutputFile& file, bool shared = false);

// Creates `path` with its folders and writes `length` bytes; false when it does not stay.
bool WriteEntryFile(const std::wstring& path, const BYTE* data, uint64_t length);
