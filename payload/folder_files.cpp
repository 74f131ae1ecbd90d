#include "payload/folder_files.h"

#include <7zCrc.h>

#include "payload/setup_allocator.h"
#include "payload/stage_clock.h"

namespace {

// The state of a streamed folder's files while its pieces arrive.
struct StreamedFiles {
  StreamedFiles(const CSzArEx& d, const FolderEntries& e, const std::wstring& t, UnpackTally& u)
      : db(d), entries(e), targetDir(t), tally(u) {}
  const CSzArEx& db;
  const FolderEntries& entries;
  const std::wstring& targetDir;
  UnpackTally& tally;
  size_t current = 0;   // index into entries.files
  UInt64 received = 0;  // bytes of the current file so far
  bool safe = false;    // the current file has a name that may be written
  bool opened = false;  // ... and its file was created
  OutputFile file;
  UInt32 crc = CRC_INIT_VAL;
  bool firstCounted = false;  // what became of the folder's first file
  bool firstKept = false;
  std::wstring firstPath;

  UInt64 Size(size_t k) const { return SzArEx_GetFileSize(&db, entries.files[k]); }

  void Begin() {
    std::wstring path;
    safe = EntryTargetPath(db, entries.files[current], targetDir, &path);
    opened = safe && CreateEntryFile(path, file);
    crc = CRC_INIT_VAL;
    received = 0;
  }

  void Finish() {
    const UInt32 index = entries.files[current];
    const bool right = !SzBitWithVals_Check(&db.CRCs, index) || CRC_GET_DIGEST(crc) == db.CRCs.Vals[index];
    const bool kept = opened && FinishOutputFile(file, right);
    if (right && safe) CountEntry(tally, Size(current));
    if (current == 0) {
      firstCounted = right && safe;
      firstKept = kept;
      firstPath = file.path;
    }
    opened = false;
    received = 0;
    ++current;
  }

  // Files of no bytes inside a folder (only a damaged header makes them) end where they begin.
  void FinishEmptyOnes() {
    while (current < entries.files.size() && Size(current) == 0) {
      Begin();
      Finish();
    }
  }

  void Take(const Byte* data, size_t size) {
    while (size > 0) {
      FinishEmptyOnes();
      if (current >= entries.files.size()) return;  // bytes past the last file
      if (received == 0) Begin();
      const UInt64 left = Size(current) - received;
      const size_t part = left < size ? static_cast<size_t>(left) : size;
      {
        StageTimer timer(kStageCrc, part);
        crc = CrcUpdate(crc, data, part);
      }
      if (opened) AppendOutputFile(file, data, part);
      received += part;
      data += part;
      size -= part;
      if (received == Size(current)) Finish();
    }
  }

  // A file the folder's end left incomplete never got all its bytes.
  void DropUnfinished() {
    if (opened) FinishOutputFile(file, false);
    opened = false;
  }

  // After a failed decoding the first file goes as well, as if its extraction had failed.
  void DropFirst() {
    if (firstKept) DeleteFileW(firstPath.c_str());
    if (firstCounted) UncountEntry(tally, Size(0));
  }
};

void TakePiece(void* context, const Byte* data, size_t size) {
  static_cast<StreamedFiles*>(context)->Take(data, size);
}

}  // namespace

void WriteStreamedFolder(const CSzArEx& db, const FolderEntries& entries, const StreamedFolder& plan,
                         const ILookInStreamPtr streams[4], const std::wstring& targetDir,
                         UnpackTally& tally) {
  StreamedFiles files(db, entries, targetDir, tally);
  FolderPieces pieces;
  const UInt64 folderStart = db.UnpackPositions[db.FolderToFile[entries.folder]];
  for (UInt32 index : entries.files) pieces.cuts.push_back(db.UnpackPositions[index + 1] - folderStart);
  pieces.context = &files;
  pieces.take = TakePiece;
  const bool decoded = StreamFolder(db, entries.folder, plan, streams, &SetupAllocator, pieces) == SZ_OK;
  if (decoded) files.FinishEmptyOnes();
  files.DropUnfinished();
  if (!decoded) files.DropFirst();
}

void WriteDecodedFolder(const CSzArEx& db, const FolderEntries& entries, ILookInStreamPtr stream,
                        FolderCache& cache, const std::wstring& targetDir, UnpackTally& tally) {
  for (UInt32 index : entries.files) {
    const Byte* data = nullptr;
    size_t size = 0;
    if (ExtractCachedFile(db, stream, index, cache, &SetupAllocator, &data, &size) != SZ_OK) continue;
    std::wstring path;
    if (!EntryTargetPath(db, index, targetDir, &path)) continue;
    WriteEntryFile(path, data, size);  // a file that cannot be written is reported by the manifest check
    CountEntry(tally, size);
  }
}
