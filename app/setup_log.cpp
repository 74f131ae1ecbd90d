/*
 * Writes a UTF-8 log whose path doubles as its on/off switch: while LogPath is empty, LogLine and
 * LogResult return at once. OpenSetupLog has to run first, since it sets both the log path and the
 * profile path. From then on each line is masked, stamped with local time, encoded and appended
 * through a file handle opened for that line alone.
 */
#include "app/setup_log.h"

#include "app/decimal_text.h"

namespace {

std::wstring LogPath;
std::wstring ProfilePath;

bool AppendBytes(const std::string& bytes, DWORD disposition) {
  // Append access without general write access makes the system put each write at the current end
  // of the file, so lines from several threads don't overwrite each other.
  HANDLE file = CreateFileW(LogPath.c_str(), disposition == OPEN_ALWAYS ? FILE_APPEND_DATA : GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                            nullptr) && written == bytes.size();
  CloseHandle(file);
  return ok;
}

}  // namespace

std::wstring MaskProfilePath(const std::wstring& text, const std::wstring& profile) {
  // Also catches the empty profile left when USERPROFILE was not read; a match of length 0 would
  // never advance `at`.
  if (profile.size() < 3) return text;
  std::wstring masked;
  size_t at = 0;
  while (at < text.size()) {
    if (text.size() - at >= profile.size() &&
        CompareStringOrdinal(text.c_str() + at, static_cast<int>(profile.size()), profile.c_str(),
                             static_cast<int>(profile.size()), TRUE) == CSTR_EQUAL) {
      masked += L"%USERPROFILE%";
      at += profile.size();
    } else {
      masked += text[at++];
    }
  }
  return masked;
}

std::string LogLineBytes(const SYSTEMTIME& time, const std::wstring& text) {
  const std::wstring line = DecimalText(time.wYear, 4) + L"-" + DecimalText(time.wMonth, 2) + L"-" +
                            DecimalText(time.wDay, 2) + L" " + DecimalText(time.wHour, 2) + L":" +
                            DecimalText(time.wMinute, 2) + L":" + DecimalText(time.wSecond, 2) +
                            L"." + DecimalText(time.wMilliseconds, 3) + L" " + text + L"\r\n";
  // The explicit length leaves out the terminating zero, so none ends up in the file.
  const int size = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(size > 0 ? size : 0, '\0');
  if (size > 0)
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), bytes.data(),
                        size, nullptr, nullptr);
  return bytes;
}

void OpenSetupLog(const std::wstring& path) {
  LogPath = path;
  wchar_t profile[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableW(L"USERPROFILE", profile, MAX_PATH);
  if (length > 0 && length < MAX_PATH) ProfilePath = profile;
  // Clearing the path turns logging off for the rest of the run.
  if (!AppendBytes("\xEF\xBB\xBF", CREATE_ALWAYS)) LogPath.clear();
}

void LogLine(const std::wstring& text) {
  if (LogPath.empty()) return;
  SYSTEMTIME now;
  GetLocalTime(&now);
  AppendBytes(LogLineBytes(now, MaskProfilePath(text, ProfilePath)), OPEN_ALWAYS);
}

void LogResult(const std::wstring& text, bool succeeded, DWORD error) {
  if (LogPath.empty()) return;
  std::wstring line = text + (succeeded ? L": ok" : L": failed");
  // Appended on success too: "copy", false, 5 gives "copy: failed (error 5)".
  if (error != 0) line += L" (error " + DecimalText(error) + L")";
  LogLine(line);
}
