// Whether two paths name one folder on disk, told by the file system's identity of the folder
// (volume serial number and file index), whatever the paths' spelling: links, short names,
// doubled separators and the like.
#pragma once

#include <string>

enum class FolderMatch {
  kSame,
  kDifferent,
  kUnknown,  // either cannot be opened
};

FolderMatch CompareFolders(const std::wstring& a, const std::wstring& b);

// Only a positive answer: a folder that cannot be opened is no protected folder, so that it never
// blocks a removal that its spelling allows.
bool OpensAsSameFolder(const std::wstring& a, const std::wstring& b);
