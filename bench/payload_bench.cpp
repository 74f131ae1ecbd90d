// Times the installer's payload job on the payload this program carries: decryption, then
// unpacking and writing into a fresh folder. Also writes the decrypted archive out, so the
// same archive can be extracted by another tool for comparison.
// Usage: payload_bench.exe TARGET_DIR [ARCHIVE_OUT]
#include <windows.h>
#include <psapi.h>
#include <shlobj.h>

#include <cstdio>
#include <string>
#include <vector>

#include "payload/decrypt.h"
#include "payload/unpack_archive.h"
#include "payload/unpack_job.h"

namespace {

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

uint64_t TreeBytes(const std::wstring& dir, int* files) {
  uint64_t total = 0;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((dir + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  do {
    std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      total += TreeBytes(dir + L"\\" + name, files);
    } else {
      total += (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
      ++*files;
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return total;
}

double MiB(uint64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    fwprintf(stderr, L"usage: payload_bench TARGET_DIR [ARCHIVE_OUT]\n");
    return 2;
  }
  const std::wstring target = argv[1];
  DWORD size = 0;
  const BYTE* payload = LockPayloadResource(&size);
  if (!payload) {
    fwprintf(stderr, L"no payload resource\n");
    return 1;
  }
  SHCreateDirectoryExW(nullptr, target.c_str(), nullptr);

  LARGE_INTEGER start, decrypted, unpacked;
  QueryPerformanceCounter(&start);
  std::vector<BYTE> archive;
  if (!DecryptPayload(payload, size, archive)) return 1;
  QueryPerformanceCounter(&decrypted);
  archive.clear();
  archive.shrink_to_fit();

  // The job as the installer runs it: decrypt again, check, unpack, write.
  LARGE_INTEGER jobStart;
  QueryPerformanceCounter(&jobStart);
  if (!UnpackPayload(payload, size, target)) return 1;
  QueryPerformanceCounter(&unpacked);

  int files = 0;
  const uint64_t written = TreeBytes(target, &files);
  PROCESS_MEMORY_COUNTERS memory = {};
  memory.cb = sizeof(memory);
  GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof(memory));

  const double decryptSeconds = Seconds(start, decrypted);
  const double jobSeconds = Seconds(jobStart, unpacked);
  printf("payload %.1f MiB, %d files, %.1f MiB written\n", MiB(size), files, MiB(written));
  printf("decrypt only   %.3f s  %.0f MiB/s\n", decryptSeconds, MiB(size) / decryptSeconds);
  printf("payload job    %.3f s  %.0f MiB/s of files written\n", jobSeconds, MiB(written) / jobSeconds);
  printf("peak working set %.1f MiB, peak private bytes %.1f MiB\n", MiB(memory.PeakWorkingSetSize),
         MiB(memory.PeakPagefileUsage));
  printf("workers %u (threads the folders were decoded on)\n", LastUnpackWorkers());

  if (argc >= 3) {
    DecryptPayload(payload, size, archive);
    HANDLE file = CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD done = 0;
    if (file != INVALID_HANDLE_VALUE) {
      WriteFile(file, archive.data(), static_cast<DWORD>(archive.size()), &done, nullptr);
      CloseHandle(file);
    }
  }
  return 0;
}
