/*
 * Gives test programs their paths, text conversion and plain file access. Linux paths become drive
 * Z: paths through Widen, and ScratchDir builds a folder name from the running test and clears it
 * with RemoveTree before creating it. Failures show in return values: ReadBytes gives an empty
 * string, WriteBytes false.
 */
#include "tests/support/test_paths.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

namespace {

// For example, /src/zv with relative a\b.txt becomes Z:\src\zv\a\b.txt. Only the Unix part has its
// slashes turned, so relative should already use backslashes.
std::wstring WindowsPath(const char* unixPath, const std::wstring& relative) {
  std::wstring path = L"Z:" + Widen(unixPath);
  for (auto& c : path)
    if (c == L'/') c = L'\\';
  return relative.empty() ? path : path + L"\\" + relative;
}

}  // namespace

std::wstring LinuxPathOnDriveZ(const std::string& linuxPath) {
  std::wstring path = L"Z:" + Widen(linuxPath);
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  return path;
}

std::wstring Widen(const std::string& utf8) {
  if (utf8.empty()) return {};
  // The first call only measures. Because the length is passed explicitly, n counts no terminating
  // null and the string gets exactly the converted characters.
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string Narrow(const std::wstring& wide) {
  if (wide.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string out(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

std::wstring SourcePath(const std::wstring& relative) { return WindowsPath(ZV_SOURCE_DIR, relative); }
std::wstring BuildPath(const std::wstring& relative) { return WindowsPath(ZV_BUILD_DIR, relative); }

void RemoveTree(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring child = path + L"\\" + name;
      // Only real folders are descended into. A directory link is removed as a link by the next
      // branch, so the files it points to survive.
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
          !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        RemoveTree(child);
      } else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveDirectoryW(child.c_str());
      } else {
        // DeleteFileW refuses a read-only file, so the attributes are reset first.
        SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(child.c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  // Succeeds only on an empty folder, which is why the contents go first and the search handle is
  // closed before this.
  RemoveDirectoryW(path.c_str());
}

std::wstring ScratchDir() {
  // The test info is null outside a running test, so this may be called only from within one.
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  std::wstring name = Widen(std::string(info->test_suite_name()) + "." + info->name());
  // Parameterised tests have slashes in their names: Sizes/Draw.Fits/0 becomes Sizes_Draw.Fits_0,
  // a single folder level.
  for (auto& c : name)
    if (c == L'/' || c == L'\\' || c == L':') c = L'_';
  std::wstring dir = L"C:\\zvtest\\" + name;
  RemoveTree(dir);
  SHCreateDirectoryExW(nullptr, dir.c_str(), nullptr);
  return dir;
}

std::string ReadBytes(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  // A file that cannot be opened and an empty one both give an empty string; use FileExists to
  // tell them apart.
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // A short write counts as a failure too, so true means that every byte was accepted.
  bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
            written == bytes.size();
  CloseHandle(file);
  return ok;
}

bool FileExists(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
