// Runs the command line that follows its own name as a child process with the same standard
// handles, waits for it and ends with the child's exit code as Windows reports it.
//
// Under Wine a process that has ended on the Windows side still runs its Unix libraries' exit
// handlers (the GL driver's among them); on a busy machine they can outlast the second Wine
// allows before it kills the process, and the Unix exit status then reads 137 for a program
// that returned 0. The exit code Windows keeps is the program's own.
#include <windows.h>

#include <string>

namespace {

// One line on stderr as UTF-8, whatever the C runtime's locale (paths are often Chinese).
void Say(const std::wstring& line) {
  const std::wstring text = L"run_child: " + line + L"\n";
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                      nullptr, nullptr);
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()),
            &written, nullptr);
}

// "error N: the system's text for it".
std::wstring ErrorText(DWORD error) {
  wchar_t text[512] = {};
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), text, 512,
                                nullptr);
  while (length && (text[length - 1] == L'\n' || text[length - 1] == L'\r')) text[--length] = 0;
  return L"error " + std::to_wstring(error) + (length ? L": " + std::wstring(text) : L"");
}

// Tells wine-run that the launcher runs (see wine-run.sh.in); the program does not inherit it.
void MarkStarted() {
  wchar_t mark[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"ZV_RUN_STARTED", mark, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  HANDLE file = CreateFileW(mark, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  SetEnvironmentVariableW(L"ZV_RUN_STARTED", nullptr);
}

}  // namespace

int wmain() {
  MarkStarted();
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
    Say(L"usage: run_child PROGRAM [ARGS...]");
    return 2;
  }

  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION child = {};
  // ERROR_INTERNAL_ERROR: the new process ended before its start was complete, so none of the
  // program's own code ran. Seen now and then under Wine on a busy machine; the start is tried
  // again (twice at most), and said.
  for (int attempt = 1;; ++attempt) {
    std::wstring command = rest;  // CreateProcessW may write into it
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &child))
      break;
    const DWORD error = GetLastError();
    Say(L"could not start " + std::wstring(rest) + L" (" + ErrorText(error) + L", attempt " +
        std::to_wstring(attempt) + L")");
    if (error != ERROR_INTERNAL_ERROR || attempt == 3) return 3;
  }
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD code = 1;
  if (!GetExitCodeProcess(child.hProcess, &code)) {
    Say(L"no exit code for " + std::wstring(rest) + L" (" + ErrorText(GetLastError()) + L")");
    code = 1;
  } else if (code != 0) {
    // Said by the launcher too, so that a failure without a word of the program's own shows
    // whether the program ran at all: an exception, or a start that failed in a DLL's loading
    // or initialisation, gives an NTSTATUS.
    wchar_t status[16] = {};
    wsprintfW(status, code >= 0xC0000000 ? L"0x%08lX" : L"%lu", code);
    Say(std::wstring(rest) + L" ended with exit code " + status);
  }
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  return static_cast<int>(code);
}
