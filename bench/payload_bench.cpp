// The installer's payload job (decrypt, check, unpack, write) on the payload this program
// carries, timed inside the process, with the peak memory the process needed for it.
//   payload_bench.exe TARGET_DIR        runs the job into TARGET_DIR (a fresh folder)
//   payload_bench.exe TARGET_DIR --sample-memory
//                                       the same, while a second thread adds up the process's
//                                       committed private memory every 2 ms (not for timing)
//   payload_bench.exe TARGET_DIR --mapped
//                                       the same, reading the payload through the loaded image
//                                       instead of from the file
//   payload_bench.exe --export ARCHIVE  writes the decrypted archive, for other tools to
//                                       extract, and times the decryption alone
// A whole-process timer around the first form sees the job as the installer runs it.
#include <windows.h>
#include <psapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "payload/decrypt.h"
#include "payload/stage_clock.h"
#include "payload/unpack_archive.h"
#include "payload/unpack_job.h"

namespace {

// How many threads the last run of the job decoded the folders on.
int JobWorkerCount() { return static_cast<int>(LastUnpackWorkers()); }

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

// The committed private memory of this process now, from its address space (what Windows counts
// as private bytes).
uint64_t CommittedPrivateBytes() {
  uint64_t total = 0;
  MEMORY_BASIC_INFORMATION region;
  const BYTE* at = nullptr;
  while (VirtualQuery(at, &region, sizeof(region)) == sizeof(region)) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
    const BYTE* next = static_cast<const BYTE*>(region.BaseAddress) + region.RegionSize;
    if (next <= at) break;
    at = next;
  }
  return total;
}

struct MemorySampler {
  volatile LONG stop = 0;
  uint64_t peak = 0;
};

DWORD WINAPI SampleMemory(void* parameter) {
  auto* sampler = static_cast<MemorySampler*>(parameter);
  while (!InterlockedCompareExchange(&sampler->stop, 0, 0)) {
    sampler->peak = std::max(sampler->peak, CommittedPrivateBytes());
    Sleep(2);
  }
  return 0;
}

// The job's own counters, summed over its workers, and the process's CPU time.
void PrintStages() {
  static const char* const names[kStageCount] = {"read", "decrypt", "decode", "bcj2", "crc", "write", "files", "wait"};
  const StageTotals totals = ReadStageClock();
  for (unsigned k = 0; k < kStageCount; ++k)
    printf(" stage_%s_s=%.3f stage_%s_mib=%.1f stage_%s_calls=%llu", names[k], totals.seconds[k], names[k],
           static_cast<double>(totals.bytes[k]) / (1024.0 * 1024.0), names[k],
           static_cast<unsigned long long>(totals.calls[k]));
  FILETIME created, exited, kernel, user;
  if (GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) {
    auto seconds = [](FILETIME t) {
      return static_cast<double>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
    };
    printf(" cpu_user_s=%.3f cpu_kernel_s=%.3f", seconds(user), seconds(kernel));
  }
}

// What the address space says of the memory the payload resource lies in.
const char* RegionType(const void* at) {
  MEMORY_BASIC_INFORMATION region;
  if (VirtualQuery(at, &region, sizeof(region)) != sizeof(region)) return "unknown";
  return region.Type == MEM_IMAGE ? "image" : region.Type == MEM_MAPPED ? "mapped" : "private";
}

double MiB(uint64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

bool WriteAll(const wchar_t* path, const std::vector<BYTE>& bytes) {
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  size_t at = 0;
  bool ok = true;
  while (ok && at < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - at, 1u << 30));
    DWORD done = 0;
    ok = WriteFile(file, bytes.data() + at, chunk, &done, nullptr) && done == chunk;
    at += done;
  }
  CloseHandle(file);
  return ok;
}

int Export(const BYTE* payload, DWORD size, const wchar_t* path) {
  LARGE_INTEGER start, decrypted;
  QueryPerformanceCounter(&start);
  std::vector<BYTE> archive;
  if (!DecryptPayload(payload, size, archive)) return 1;
  QueryPerformanceCounter(&decrypted);
  const double seconds = Seconds(start, decrypted);
  printf("payload %.1f MiB, archive %llu bytes\n", MiB(size), static_cast<unsigned long long>(archive.size()));
  printf("decrypt only %.3f s, %.0f MiB/s\n", seconds, MiB(size) / seconds);
  return WriteAll(path, archive) ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Before anything of the payload is read: what the loader alone made resident.
  PROCESS_MEMORY_COUNTERS atStart = {};
  atStart.cb = sizeof(atStart);
  GetProcessMemoryInfo(GetCurrentProcess(), &atStart, sizeof(atStart));
  if (argc < 2 || (std::wstring(argv[1]) == L"--export" && argc < 3)) {
    fwprintf(stderr, L"usage: payload_bench TARGET_DIR | payload_bench --export ARCHIVE\n");
    return 2;
  }
  DWORD size = 0;
  const BYTE* payload = LockPayloadResource(&size);
  if (!payload) {
    fwprintf(stderr, L"no payload resource\n");
    return 1;
  }
  if (std::wstring(argv[1]) == L"--export") return Export(payload, size, argv[2]);

  const std::wstring target = argv[1];
  const bool sample = argc >= 3 && std::wstring(argv[2]) == L"--sample-memory";
  const bool mapped = argc >= 3 && std::wstring(argv[2]) == L"--mapped";
  SHCreateDirectoryExW(nullptr, target.c_str(), nullptr);
  MemorySampler sampler;
  HANDLE sampling = sample ? CreateThread(nullptr, 0, SampleMemory, &sampler, 0, nullptr) : nullptr;
  LARGE_INTEGER start, unpacked;
  ResetStageClock();
  QueryPerformanceCounter(&start);
  const bool done = UnpackPayload(payload, size, target, !mapped);
  QueryPerformanceCounter(&unpacked);
  if (sampling) {
    InterlockedExchange(&sampler.stop, 1);
    WaitForSingleObject(sampling, INFINITE);
    CloseHandle(sampling);
  }
  if (!done) return 1;

  int files = 0;
  const uint64_t written = TreeBytes(target, &files);
  PROCESS_MEMORY_COUNTERS memory = {};
  memory.cb = sizeof(memory);
  GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof(memory));
  const double seconds = Seconds(start, unpacked);
  // One line of key=value pairs, read by the benchmark's runner.
  printf("payload_mib=%.1f files=%d written_mib=%.1f job_s=%.3f peak_working_set_mib=%.1f "
         "peak_private_mib=%.1f workers=%d",
         MiB(size), files, MiB(written), seconds, MiB(memory.PeakWorkingSetSize),
         MiB(memory.PeakPagefileUsage), JobWorkerCount());
  PrintStages();
  printf(" start_working_set_mib=%.1f start_private_mib=%.1f payload_memory=%s", MiB(atStart.WorkingSetSize),
         MiB(atStart.PagefileUsage), RegionType(payload));
  if (sample) printf(" sampled_private_mib=%.1f", MiB(sampler.peak));
  printf("\n");
  return 0;
}
