#include "uninstall/cleanup_script.h"

#include "app/decimal_text.h"
#include "app/install_state.h"
#include "uninstall/uninstall_start.h"

bool CleanupScriptStarted = false;
unsigned CleanupScriptPasses = kCleanupPasses;

namespace {

constexpr wchar_t kHead[] =
    L"@echo off\r\nchcp 936 >nul\r\nsetlocal enabledelayedexpansion\r\n"
    L"cd /d %SystemRoot%\\System32\r\n";
constexpr wchar_t kTail[] =
    L"set /a RETRY-=1\r\nif !RETRY! LEQ 0 goto done\r\nif !FAST! GTR 0 (\r\n"
    L"  set /a FAST-=1\r\n  ping -n 1 127.0.0.1 >nul\r\n) else (\r\n"
    L"  ping -n 2 127.0.0.1 >nul\r\n)\r\ngoto retry\r\n:done\r\ndel \"%~f0\" 2>nul\r\n";
constexpr UINT kScriptCodePage = 936;

bool IsLink(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Creates the file anew: a file of that name planted beforehand is deleted first, and if it
// cannot be, nothing is written, so the script never lives in a file someone else owns.
bool WriteNewFile(const std::wstring& path, const std::string& bytes) {
  DeleteFileW(path.c_str());
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool complete =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
      written == bytes.size();
  CloseHandle(file);
  if (!complete) DeleteFileW(path.c_str());  // half a script must not run
  return complete;
}

}  // namespace

std::wstring CleanupScriptText(const std::wstring& directory, bool directoryIsLink,
                              unsigned passes) {
  const std::wstring& d = directory;
  const std::wstring count = DecimalText(passes);
  const std::wstring gone = L"if not exist \"" + d + L"\\uninstall.exe\" ";
  // rd removes a link even while what it points to still holds "uninstall.exe", so a link
  // goes only once that file has gone; a real folder cannot go before anyway.
  const std::wstring removeLine = (directoryIsLink ? gone : L"") + L"rd \"" + d + L"\" 2>nul\r\n";
  return kHead + (L"set RETRY=" + count + L"\r\nset FAST=" + count + L"\r\n:retry\r\n") +
         (L"del /f /q \"" + d + L"\\*\" 2>nul\r\n") + removeLine + gone + L"goto done\r\n" +
         kTail;
}

bool ScriptCanName(const std::wstring& directory) {
  return directory.find_first_of(L"%!") == std::wstring::npos;
}

std::wstring CleanupScriptName(DWORD processId) {
  return L"zvuninst_" + DecimalText(processId) + L".bat";
}

bool CleanupScriptBytes(const std::wstring& text, std::string* bytes) {
  bytes->clear();
  if (text.empty()) return false;
  // Encoded for code page 936 itself, whatever the user's ANSI code page is (on a system set
  // to UTF-8 it is 65001): the script switches the console to 936 before it names the path.
  // A character 936 cannot hold would become "?" or a look-alike and make the script name
  // another path (and "?" is a wildcard to del).
  const int length = static_cast<int>(text.size());
  BOOL usedDefault = FALSE;
  const int size = WideCharToMultiByte(kScriptCodePage, WC_NO_BEST_FIT_CHARS, text.data(), length,
                                       nullptr, 0, nullptr, &usedDefault);
  if (size <= 0 || usedDefault) return false;
  bytes->resize(size);
  if (WideCharToMultiByte(kScriptCodePage, WC_NO_BEST_FIT_CHARS, text.data(), length,
                          bytes->data(), size, nullptr, &usedDefault) != size ||
      usedDefault) {
    bytes->clear();
    return false;
  }

  // Read back as well: the script must name exactly the text it was made from.
  const int back = MultiByteToWideChar(kScriptCodePage, MB_ERR_INVALID_CHARS, bytes->data(),
                                       size, nullptr, 0);
  std::wstring reread(back > 0 ? back : 0, L'\0');
  if (back > 0)
    MultiByteToWideChar(kScriptCodePage, MB_ERR_INVALID_CHARS, bytes->data(), size,
                        reread.data(), back);
  if (reread != text) {
    bytes->clear();
    return false;
  }
  return true;
}

std::wstring CleanupScriptFolder(bool elevated) {
  wchar_t path[MAX_PATH] = {};
  if (elevated) {
    const UINT length = GetSystemWindowsDirectoryW(path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    std::wstring folder(path, length);
    if (folder.back() != L'\\') folder += L'\\';
    return folder + L"Temp\\";
  }
  const DWORD length = GetTempPathW(MAX_PATH, path);
  if (length == 0 || length >= MAX_PATH) return {};
  return std::wstring(path, length);
}

std::wstring CleanupCommandLine(const std::wstring& systemFolder, const std::wstring& script) {
  // The outer quotes are the pair cmd strips after /c, so the quoted script path survives
  // blanks and characters such as "&" or "(" in the temporary folder's path.
  return L"\"" + systemFolder + L"\\cmd.exe\" /d /c \"\"" + script + L"\"\"";
}

void StartCleanupScript() {
  if (CleanupScriptStarted || InstallDir.empty() || !CheckInstallLocation(InstallDir)) return;
  CleanupScriptStarted = true;
  if (!ScriptCanName(InstallDir)) return;

  // Without the system folder there is no full path for cmd.exe, and a bare name would be
  // looked up in the current folder first.
  wchar_t system[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;

  const std::wstring folder = CleanupScriptFolder(ProcessElevated());
  if (folder.empty()) return;
  const std::wstring script = folder + CleanupScriptName(GetCurrentProcessId());
  std::string bytes;
  // A directory that is a link holds this very uninstaller (the location check above), so
  // its top-level files are ours to delete through it; the script never enters subfolders.
  if (!CleanupScriptBytes(CleanupScriptText(InstallDir, IsLink(InstallDir), CleanupScriptPasses),
                          &bytes))
    return;
  if (!WriteNewFile(script, bytes)) return;

  std::wstring command = CleanupCommandLine(system, script);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process = {};
  if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                     system, &startup, &process)) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  } else {
    DeleteFileW(script.c_str());  // nothing will ever delete it otherwise
  }
}
