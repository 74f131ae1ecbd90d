// The archives and payloads that tests/payload/fixtures/*.py make in the build tree.
#pragma once

#include <set>
#include <string>

// A fixture file, e.g. L"lzma2.7z" or L"basic\\bin\\data.bin" (the packed source trees are kept).
std::wstring FixturePath(const std::wstring& name);
std::string FixtureBytes(const std::wstring& name);

// Everything below `dir` as relative paths; folders end in "\".
std::set<std::wstring> ListTree(const std::wstring& dir);
