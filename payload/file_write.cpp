#include "payload/file_write.h"

namespace {

WriteFileFunction WriteHook = nullptr;

bool WriteAll(HANDLE file, const BYTE* data, uint64_t length) {
  WriteFileFunction write = WriteHook ? WriteHook : ::WriteFile;
  while (length > 0) {
    DWORD chunk = NextWriteChunk(length);
    DWORD written = 0;
    if (!write(file, data, chunk, &written, nullptr) || written != chunk) return false;
    data += chunk;
    length -= chunk;
  }
  return true;
}

}  // namespace

void SetWriteFileHookForTesting(WriteFileFunction hook) { WriteHook = hook; }

DWORD NextWriteChunk(uint64_t remaining) {
  if (remaining <= MAXDWORD) return static_cast<DWORD>(remaining);
  return 1u << 30;
}

bool WriteWholeFile(const std::wstring& path, const BYTE* data, uint64_t length) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool complete = WriteAll(file, data, length);
  CloseHandle(file);
  if (!complete) DeleteFileW(path.c_str());
  return complete;
}
