/*
 * Reads the test fixtures from the build tree and lists folder trees as sorted sets of relative
 * paths, so that two trees can be compared with one ==.
 */
#include "tests/payload/unpack_fixtures.h"

#include <windows.h>

#include "tests/support/test_paths.h"

namespace {

void Walk(const std::wstring& dir, const std::wstring& prefix, std::set<std::wstring>& out) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((dir + L"\\*").c_str(), &found);
  // A folder that cannot be searched adds nothing, so a missing one lists as empty.
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring name = found.cFileName;
    // In a do-while loop `continue` still runs the condition, which fetches the next entry.
    if (name == L"." || name == L"..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      out.insert(prefix + name + L"\\");
      Walk(dir + L"\\" + name, prefix + name + L"\\", out);
    } else {
      out.insert(prefix + name);
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace

std::wstring FixturePath(const std::wstring& name) {
  return BuildPath(L"tests\\payload\\fixtures\\" + name);
}

std::string FixtureBytes(const std::wstring& name) { return ReadBytes(FixturePath(name)); }

std::set<std::wstring> ListTree(const std::wstring& dir) {
  std::set<std::wstring> out;
  Walk(dir, L"", out);
  return out;
}
