// Runs one command line as a deployment script would and prints its whole exit code, which the
// shell would cut to 8 bits. The command line is read from a UTF-8 file, so that quotes, blanks
// and Chinese reach the program exactly as written.
//
//   run_to_end COMMAND_FILE [WAIT_MS]
//
// Prints the exit code; "timeout" (exit 2) when the program ran longer than WAIT_MS (default
// 120000, stretched on a busy machine), "not started" (exit 1) when it could not start, exit 3
// for wrong arguments.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "tests/support/machine_pace.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 3;
  HANDLE file = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return 3;
  char bytes[8192];
  DWORD size = 0;
  ReadFile(file, bytes, sizeof(bytes), &size, nullptr);
  CloseHandle(file);
  std::wstring command(size, L'\0');
  command.resize(MultiByteToWideChar(CP_UTF8, 0, bytes, static_cast<int>(size), command.data(),
                                     static_cast<int>(size)));
  while (!command.empty() && (command.back() == L'\n' || command.back() == L'\r'))
    command.pop_back();

  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::printf("not started %lu\n", GetLastError());
    return 1;
  }
  const DWORD wait = argc > 2 ? static_cast<DWORD>(_wtoi(argv[2])) : 120000;
  if (!WaitForObject(process.hProcess, wait)) {
    TerminateProcess(process.hProcess, 1);
    std::printf("timeout\n");
    return 2;
  }
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  std::printf("%lu\n", code);
  return 0;
}
