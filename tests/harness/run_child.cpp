// Runs the command line that follows its own name as a child process with the same standard
// handles, waits for it and ends with the child's exit code as Windows reports it.
//
// Under Wine a process that has ended on the Windows side still runs its Unix libraries' exit
// handlers (the GL driver's among them); on a busy machine they can outlast the second Wine
// allows before it kills the process, and the Unix exit status then reads 137 for a program
// that returned 0. The exit code Windows keeps is the program's own.
#include <windows.h>

#include <cstdio>

int wmain() {
  const wchar_t* rest = GetCommandLineW();
  // Skip this program's own name, quoted or not, and the blanks after it.
  if (*rest == L'"') {
    for (++rest; *rest && *rest != L'"'; ++rest) {
    }
    if (*rest) ++rest;
  } else {
    while (*rest && *rest != L' ' && *rest != L'\t') ++rest;
  }
  while (*rest == L' ' || *rest == L'\t') ++rest;
  if (!*rest) {
    fwprintf(stderr, L"usage: run_child PROGRAM [ARGS...]\n");
    return 2;
  }

  wchar_t* command = _wcsdup(rest);  // CreateProcessW may write into it
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION child = {};
  if (!command || !CreateProcessW(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                  &startup, &child)) {
    fwprintf(stderr, L"run_child: could not start %ls (error %lu)\n", rest, GetLastError());
    return 3;
  }
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(child.hProcess, &code);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  return static_cast<int>(code);
}
