/*
 * Flattens folders, files and one registry key into a sorted map from path to contents, so that
 * two states can be compared entry by entry. TakeSnapshot handles each root itself and leaves what
 * lies below a folder to Walk; SnapshotDifference then looks up each map's paths in the other.
 */
#include "tests/support/tree_snapshot.h"

#include <windows.h>

#include "tests/support/test_paths.h"

namespace {

void Walk(const std::wstring& dir, Snapshot& out) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((dir + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring path = dir + L"\\" + name;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // The trailing backslash keeps a folder apart from an empty file of the same name, as both
      // have empty contents.
      out[path + L"\\"] = "";
      Walk(path, out);
    } else {
      out[path] = ReadBytes(path);
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// Every value's name, type and bytes.
std::string KeyValues(HKEY key) {
  std::string out;
  for (DWORD index = 0;; ++index) {
    wchar_t name[16384];
    BYTE data[65536];
    DWORD nameLength = 16384, type = 0, size = sizeof(data);
    if (RegEnumValueW(key, index, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS)
      return out;
    // A DWORD value n holding 1 gives "n=4:", its four raw bytes and a line break.
    out += Narrow(std::wstring(name, nameLength)) + "=" + std::to_string(type) + ":" +
           std::string(reinterpret_cast<const char*>(data), size) + "\n";
  }
}

}  // namespace

Snapshot TakeSnapshot(const std::vector<std::wstring>& roots, const std::wstring& keyPath) {
  Snapshot out;
  for (const std::wstring& root : roots) {
    const DWORD attributes = GetFileAttributesW(root.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      // Recorded without a backslash, so a folder created here later is reported as two lines, the
      // bare path gone and the path with a backslash new; a file created here is reported as
      // changed.
      out[root] = "<missing>";
    } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      out[root + L"\\"] = "";
      Walk(root, out);
    } else {
      out[root] = ReadBytes(root);
    }
  }
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
    out[L"HKCU\\" + keyPath] = KeyValues(key);
    RegCloseKey(key);
  } else {
    out[L"HKCU\\" + keyPath] = "<missing>";
  }
  return out;
}

std::string SnapshotDifference(const Snapshot& before, const Snapshot& after) {
  std::string text;
  // This pass finds what is gone or changed; paths that exist only afterwards need the second
  // loop.
  for (const auto& [path, bytes] : before) {
    auto it = after.find(path);
    if (it == after.end()) text += "gone: " + Narrow(path) + "\n";
    else if (it->second != bytes) text += "changed: " + Narrow(path) + "\n";
  }
  for (const auto& [path, bytes] : after)
    if (!before.count(path)) text += "new: " + Narrow(path) + "\n";
  return text;
}
