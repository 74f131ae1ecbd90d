// File helpers for test programs running under Wine.
#pragma once

#include <string>

// A path inside the source or build tree, as the Windows program sees it (through drive Z:).
std::wstring SourcePath(const std::wstring& relative);
std::wstring BuildPath(const std::wstring& relative);
// An absolute Linux path (as CMake passes built programs in) as the Windows program sees it.
std::wstring LinuxPathOnDriveZ(const std::string& linuxPath);

// A fresh, empty folder for the running test case: C:\zvtest\<suite>.<case>.
std::wstring ScratchDir();

std::string ReadBytes(const std::wstring& path);
bool WriteBytes(const std::wstring& path, const std::string& bytes);
bool FileExists(const std::wstring& path);
bool FolderExists(const std::wstring& path);
void RemoveTree(const std::wstring& path);

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& wide);
