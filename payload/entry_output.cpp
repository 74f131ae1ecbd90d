#include "payload/entry_output.h"

#include <shlobj.h>

#include <algorithm>
#include <vector>

#include "payload/release_manifest.h"
#include "payload/stage_clock.h"
#include "payload/unwritten_files.h"

namespace {

void RaiseProgress(std::atomic<int32_t>& progress, int32_t percent) {
  int32_t seen = progress.load();
  while (seen < percent && !progress.compare_exchange_weak(seen, percent)) {
  }
}

void CreateParentFolders(const std::wstring& path) {
  const size_t cut = path.rfind(L'\\');
  if (cut == std::wstring::npos) return;
  StageTimer timer(kStageFiles);
  // The result is left alone: a folder that could not be made shows as a file not created.
  SHCreateDirectoryExW(nullptr, path.substr(0, cut).c_str(), nullptr);
}

}  // namespace

int32_t UnpackPercent(uint64_t processed, uint64_t total) {
  if (total == 0) return 100;
  return 10 + static_cast<int32_t>(90.0 * static_cast<double>(processed) / static_cast<double>(total));
}

std::wstring EntryRelativePath(const UInt16* name) {
  std::wstring path;
  for (; *name; ++name) path.push_back(*name == L'/' ? L'\\' : static_cast<wchar_t>(*name));
  return path;
}

void CountEntry(UnpackTally& tally, uint64_t bytes) {
  const uint64_t processed = tally.processed.fetch_add(bytes) + bytes;
  tally.counted.store(true);
  RaiseProgress(*tally.progress, UnpackPercent(processed, tally.total));
}

void UncountEntry(UnpackTally& tally, uint64_t bytes) { tally.processed.fetch_sub(bytes); }

void PublishUnpackedProgress(const UnpackTally& tally) {
  if (tally.counted.load()) tally.progress->exchange(UnpackPercent(tally.processed.load(), tally.total));
}

bool EntryTargetPath(const CSzArEx& db, UInt32 index, const std::wstring& targetDir,
                     std::wstring* path) {
  std::vector<UInt16> name(SzArEx_GetFileNameUtf16(&db, index, nullptr) + 1);
  SzArEx_GetFileNameUtf16(&db, index, name.data());
  name.back() = 0;
  // The names come from the archive: one that climbs out of the target is never written.
  std::wstring relative = EntryRelativePath(name.data());
  if (!IsSafeRelativePath(relative)) return false;
  *path = targetDir + L"\\" + relative;
  return true;
}

bool CreateEntryFile(const std::wstring& path, OutputFile& file, bool shared) {
  CreateParentFolders(path);
  if (CreateOutputFile(path, file, shared)) return true;
  if (GetLastError() == ERROR_PATH_NOT_FOUND) {
    CreateParentFolders(path);
    if (CreateOutputFile(path, file, shared)) return true;
  }
  // An earlier release's file held open by another program stays as it was: noted, or it would
  // pass the file check after the unpacking.
  NoteUnwrittenFile(path, GetLastError());
  return false;
}

bool WriteEntryFile(const std::wstring& path, const BYTE* data, uint64_t length) {
  OutputFile file;
  if (!CreateEntryFile(path, file)) return false;
  // In pieces, so that a stop request is seen at least once per MiB written.
  constexpr uint64_t kPiece = 1u << 20;
  for (uint64_t done = 0; done < length;) {
    const uint64_t piece = std::min(kPiece, length - done);
    if (!AppendOutputFile(file, data + done, piece)) break;
    done += piece;
  }
  return FinishOutputFile(file, true);
}
