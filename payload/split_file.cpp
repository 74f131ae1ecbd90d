/*
 * Plans a split in SplitLargeFile, carries it out in WriteSplitRange and clears up in
 * AbandonSplitFile. The workers share one SplitFile: each range has its own slot in `crcs`, the
 * atomic flags pass on failures, and the countdown in `left` picks the worker that finishes the
 * file. AbandonSplitFile must wait until the workers have ended.
 */
#include "payload/split_file.h"

#include <7zCrc.h>

#include "app/stop_request.h"
#include "payload/crc_combine.h"
#include "payload/setup_allocator.h"

namespace {

constexpr UInt32 kLzma2 = 0x21;

struct HeaderReader {
  SourceStream& stream;
  UInt64 start;  // archive offset of the packed stream
};

bool ReadHeader(void* context, UInt64 offset, Byte* out, size_t size) {
  HeaderReader& reader = *static_cast<HeaderReader*>(context);
  return !StopRequested() && PeekSourceBytes(reader.stream, reader.start + offset, out, size);
}

// Where one range's bytes go: its own handle, at its offset.
struct RangeWriter {
  SplitFile& split;
  OutputFile file;
};

void WritePiece(void* context, const Byte* data, size_t size) {
  RangeWriter& writer = *static_cast<RangeWriter*>(context);
  // Without a usable handle the piece is dropped but decoding goes on, since the range's CRC is
  // still needed.
  if (writer.file.handle == INVALID_HANDLE_VALUE || !writer.file.intact) return;
  if (!AppendOutputFile(writer.file, data, size)) {
    // The error is stored before the flag, so whoever sees `unwritten` set also finds a code.
    writer.split.writeError.store(writer.file.error);
    writer.split.unwritten.store(true);
  }
}

// Extends the CRC of the ranges before k by range k's CRC and length, in file order. The file is
// the folder's whole output, so one value is checked against both stored CRCs; one that is not
// stored counts as right.
bool FileCrcRight(const CSzArEx& db, const SplitFile& split) {
  UInt32 crc = 0;
  for (size_t k = 0; k < split.ranges.size(); ++k)
    crc = k == 0 ? split.crcs[0] : CombineCrc(crc, split.crcs[k], split.ranges[k].unpackSize);
  const UInt32 folder = db.FileToFolder[split.index];
  return (!SzBitWithVals_Check(&db.CRCs, split.index) || crc == db.CRCs.Vals[split.index]) &&
         (!SzBitWithVals_Check(&db.db.FolderCRCs, folder) || crc == db.db.FolderCRCs.Vals[folder]);
}

}  // namespace

bool SplitLargeFile(const CSzArEx& db, const FolderJob& job, SourceStream& stream,
                    const std::wstring& targetDir, SplitFile* split) {
  const StreamedCoder& coder = job.plan.coders[0];
  if (!job.streamed || job.plan.bcj2 || coder.method != kLzma2 || job.entries.files.size() != 1)
    return false;
  const UInt32 index = job.entries.files[0];
  // A ring of 16 MiB, for example, needs a file of at least 32 MiB.
  const UInt64 size = SzArEx_GetFileSize(&db, index);
  // Ranges shorter than the dictionary would each hold a ring for little work.
  if (size != coder.unpackSize || size < 2 * static_cast<UInt64>(coder.ring)) return false;
  std::wstring path;
  if (!EntryTargetPath(db, index, targetDir, &path)) return false;
  HeaderReader reader{stream, coder.packStart};
  if (!CutLzma2Stream(coder.packSize, coder.unpackSize, coder.ring, ReadHeader, &reader,
                      &split->ranges))
    return false;
  UInt64 lzmaBytes = 0;
  for (const Lzma2Range& range : split->ranges) lzmaBytes += range.lzmaBytes;
  if (!WorthCutting(lzmaBytes, coder.unpackSize)) return false;
  // Every refusal lies above this point, before the file is created, so the folder can still be
  // decoded whole.
  split->index = index;
  split->coder = coder;
  // Sized before any worker starts, so that writing a slot never moves the others.
  split->crcs.assign(split->ranges.size(), 0);
  split->left.store(split->ranges.size());
  // A file that cannot be created is still decoded, for its CRC, as a whole folder's would be.
  split->created = CreateEntryFile(path, split->file, true);
  if (split->created && !SetOutputFileSize(split->file, size)) {
    split->unwritten.store(true);
    split->writeError.store(split->file.error);
  }
  return true;
}

void WriteSplitRange(const CSzArEx& db, SplitFile& split, size_t k, ILookInStreamPtr stream,
                     UnpackTally& tally) {
  const Lzma2Range& range = split.ranges[k];
  RangeWriter writer{split, {}};
  if (split.created && !split.unwritten.load() && !split.failed.load() &&
      !OpenOutputFileAt(split.file.path, range.unpackOffset, writer.file)) {
    split.writeError.store(GetLastError());
    split.unwritten.store(true);
  }
  FolderPieces pieces;
  pieces.context = &writer;
  pieces.take = WritePiece;
  // A range skipped after a failure still reaches the countdown below; otherwise no worker would
  // be the last.
  if (split.failed.load() ||
      StreamLzma2Range(split.coder, range, stream, &SetupAllocator, pieces, &split.crcs[k]) != SZ_OK)
    split.failed.store(true);
  CloseOutputFile(writer.file);
  // fetch_sub returns the value before the subtraction: with three ranges the workers get 3, 2 and
  // 1, and the one that gets 1 goes on.
  if (split.left.fetch_sub(1) != 1) return;

  // The last range: every other one has closed its handle.
  const bool right = !split.failed.load() && FileCrcRight(db, split);
  if (split.created) {
    if (split.unwritten.load()) {
      // The ranges failed on handles of their own, so their error is carried over to the file's
      // main record before it is finished.
      split.file.intact = false;
      split.file.error = split.writeError.load();
    }
    FinishOutputFile(split.file, right);
  }
  if (right) CountEntry(tally, SzArEx_GetFileSize(&db, split.index));
}

void AbandonSplitFile(SplitFile& split) {
  // At 0 the last range has already finished the file, which must not happen twice.
  if (split.left.load() != 0 && split.created) FinishOutputFile(split.file, false);
}
