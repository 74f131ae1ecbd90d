#include "payload/unpack_archive.h"

#include <shlobj.h>

#include <7z.h>
#include <7zCrc.h>

#include <vector>

#include "app/install_state.h"
#include "payload/archive_tables.h"
#include "payload/file_write.h"
#include "payload/folder_cache.h"
#include "payload/memory_look_stream.h"
#include "payload/release_manifest.h"
#include "payload/setup_allocator.h"

int32_t UnpackPercent(uint64_t processed, uint64_t total) {
  if (total == 0) return 100;
  return 10 + static_cast<int32_t>(90.0 * static_cast<double>(processed) / static_cast<double>(total));
}

std::wstring EntryRelativePath(const UInt16* name) {
  std::wstring path;
  for (; *name; ++name) path.push_back(*name == L'/' ? L'\\' : static_cast<wchar_t>(*name));
  return path;
}

bool UnpackArchive(const BYTE* archive, size_t length, const std::wstring& targetDir) {
  MemoryLookStream stream;
  InitMemoryLookStream(stream, archive, length);
  CrcGenerateTable();

  CSzArEx db;
  SzArEx_Init(&db);
  if (SzArEx_Open(&db, &stream.vt, &SetupAllocator, &SetupAllocator) != SZ_OK ||
      !ArchiveTablesPresent(db)) {
    SzArEx_Free(&db, &SetupAllocator);
    return false;
  }

  uint64_t total = 0;
  for (UInt32 i = 0; i < db.NumFiles; ++i)
    if (!SzArEx_IsDir(&db, i)) total += SzArEx_GetFileSize(&db, i);
  PayloadProgress.exchange(10);

  FolderCache cache;
  std::vector<UInt16> name;
  uint64_t processed = 0;
  for (UInt32 i = 0; i < db.NumFiles; ++i) {
    if (SzArEx_IsDir(&db, i)) continue;  // folders come from the file paths
    const Byte* data = nullptr;
    size_t size = 0;
    if (ExtractCachedFile(db, &stream.vt, i, cache, &SetupAllocator, &data, &size) != SZ_OK) continue;

    name.resize(SzArEx_GetFileNameUtf16(&db, i, nullptr) + 1);
    SzArEx_GetFileNameUtf16(&db, i, name.data());
    name.back() = 0;
    // The names come from the archive: one that climbs out of the target is never written.
    std::wstring relative = EntryRelativePath(name.data());
    if (!IsSafeRelativePath(relative)) continue;

    std::wstring path = targetDir + L"\\" + relative;
    SHCreateDirectoryExW(nullptr, path.substr(0, path.rfind(L'\\')).c_str(), nullptr);
    WriteWholeFile(path, data, size);  // a file that cannot be written is reported by the manifest check

    processed += size;
    PayloadProgress.exchange(UnpackPercent(processed, total));
  }

  ReleaseFolderCache(cache, &SetupAllocator);
  SzArEx_Free(&db, &SetupAllocator);
  return true;
}
