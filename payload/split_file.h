// One large file decoded in ranges on several workers. A folder that holds one file through one
// LZMA2 coder is cut at its dictionary resets (lzma2_cuts.h); its file is created and sized
// first, every range is decoded by whichever worker takes it and written at its offset through a
// handle of its own, and the worker that finishes the last range checks the file's CRC, combined
// from the ranges' CRCs, and keeps or deletes the file.
#pragma once

#include <windows.h>

#include <7z.h>

#include <atomic>
#include <string>
#include <vector>

#include "payload/archive_source.h"
#include "payload/entry_output.h"
#include "payload/folder_plan.h"

struct SplitFile {
  UInt32 index = 0;  // the file's entry
  StreamedCoder coder;
  std::vector<Lzma2Range> ranges;
  std::vector<UInt32> crcs;  // each range's, written by the worker that decoded it
  OutputFile file;           // created and sized before any range; closed by the last one
  bool created = false;
  std::atomic<size_t> left{0};     // ranges not yet done
  std::atomic<bool> failed{false};  // a range did not decode; those not begun are skipped
  std::atomic<bool> unwritten{false};
  std::atomic<DWORD> writeError{0};
};

// When `job` is such a folder, its stream cuts into two ranges or more and it is worth cutting
// (WorthCutting), fills `split` and creates the file; false to decode the folder whole. `stream`
// reads the archive (the walk reads only the chunk headers).
bool SplitLargeFile(const CSzArEx& db, const FolderJob& job, SourceStream& stream,
                    const std::wstring& targetDir, SplitFile* split);

// Decodes range `k` through `stream` and writes it; the last range to finish decides the file.
void WriteSplitRange(const CSzArEx& db, SplitFile& split, size_t k, ILookInStreamPtr stream,
                     UnpackTally& tally);

// After the workers: a file whose ranges did not all run (the unpacking stopped) is deleted.
void AbandonSplitFile(SplitFile& split);
