/*
 * Puts one output file on disk through an OutputFile: create it, append its pieces, then finish
 * it, which keeps or deletes it. The first failed write or resize clears `intact` and stores the
 * error, and later appends then do nothing, so a caller may ignore each append's result and learn
 * the outcome from FinishOutputFile. Closing resets the handle to INVALID_HANDLE_VALUE, which
 * makes a second close or finish harmless.
 */
#include "payload/file_write.h"

#include "app/stop_request.h"
#include "payload/stage_clock.h"
#include "payload/unwritten_files.h"

namespace {

WriteFileFunction WriteHook = nullptr;

// Looks for a stop request before each chunk, so a cancelled write ends after at most one more
// call. Failures are told through the last error, which AppendOutputFile stores.
bool WriteAll(HANDLE file, const BYTE* data, uint64_t length) {
  StageTimer timer(kStageWrite, length);
  WriteFileFunction write = WriteHook ? WriteHook : ::WriteFile;
  while (length > 0) {
    if (StopRequested()) {
      SetLastError(ERROR_CANCELLED);
      return false;
    }
    DWORD chunk = NextWriteChunk(length);
    DWORD written = 0;
    if (!write(file, data, chunk, &written, nullptr)) return false;
    // A short count without an error is a full disk.
    if (written != chunk) {
      SetLastError(ERROR_HANDLE_DISK_FULL);
      return false;
    }
    data += chunk;
    length -= chunk;
  }
  return true;
}

}  // namespace

void SetWriteFileHookForTesting(WriteFileFunction hook) { WriteHook = hook; }

// Compared in 64 bits before the cast: 4 GiB + 1 gives 1 MiB, not 1. 2.5 MiB goes out as 1, 1 and
// 0.5 MiB.
DWORD NextWriteChunk(uint64_t remaining) {
  constexpr DWORD kPiece = 1u << 20;
  return remaining < kPiece ? static_cast<DWORD>(remaining) : kPiece;
}

bool CreateOutputFile(const std::wstring& path, OutputFile& file, bool shared) {
  file.path = path;
  file.intact = true;
  StageTimer timer(kStageFiles);
  file.error = 0;
  file.handle = CreateFileW(path.c_str(), GENERIC_WRITE, shared ? FILE_SHARE_WRITE : 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  return file.handle != INVALID_HANDLE_VALUE;
}

bool SetOutputFileSize(OutputFile& file, uint64_t size) {
  StageTimer timer(kStageFiles);
  FILE_END_OF_FILE_INFO end = {};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
  if (file.intact && !SetFileInformationByHandle(file.handle, FileEndOfFileInfo, &end, sizeof(end))) {
    file.intact = false;
    file.error = GetLastError();
  }
  return file.intact;
}

bool OpenOutputFileAt(const std::wstring& path, uint64_t offset, OutputFile& file) {
  file.path = path;
  file.intact = true;
  file.error = 0;
  StageTimer timer(kStageFiles);
  // OPEN_EXISTING keeps what other handles have written, where CREATE_ALWAYS would empty the file.
  // While the creating handle is open, this succeeds only if that one was created with `shared`.
  file.handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file.handle == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset);
  if (SetFilePointerEx(file.handle, at, nullptr, FILE_BEGIN)) return true;
  CloseOutputFile(file);
  return false;
}

void CloseOutputFile(OutputFile& file) {
  if (file.handle == INVALID_HANDLE_VALUE) return;
  StageTimer timer(kStageFiles);
  CloseHandle(file.handle);
  file.handle = INVALID_HANDLE_VALUE;
}

bool AppendOutputFile(OutputFile& file, const BYTE* data, uint64_t length) {
  if (file.intact && !WriteAll(file.handle, data, length)) {
    file.intact = false;
    file.error = GetLastError();
  }
  return file.intact;
}

bool FinishOutputFile(OutputFile& file, bool keep) {
  if (file.handle == INVALID_HANDLE_VALUE) return false;
  StageTimer timer(kStageFiles);
  // Closed before the delete: the handle does not share delete access, so DeleteFileW would fail
  // while it is open.
  CloseHandle(file.handle);
  file.handle = INVALID_HANDLE_VALUE;
  const bool kept = keep && file.intact;
  if (keep && !file.intact) NoteUnwrittenFile(file.path, file.error);
  if (!kept) DeleteFileW(file.path.c_str());
  return kept;
}

bool WriteWholeFile(const std::wstring& path, const BYTE* data, uint64_t length) {
  OutputFile file;
  if (!CreateOutputFile(path, file)) return false;
  AppendOutputFile(file, data, length);
  return FinishOutputFile(file, true);
}
