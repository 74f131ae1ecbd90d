// Directory links for tests. Wine cannot make links through the Windows API
// (CreateSymbolicLinkW succeeds without creating anything), but it starts Linux programs, and a
// Linux symbolic link to a folder shows as a directory reparse point. Under Wine the links are
// therefore made and removed with /bin/ln and /bin/rm; on Windows with the Windows API.
#pragma once

#include <string>

bool UnderWine();

// A directory that is a reparse point.
bool IsFolderLink(const std::wstring& path);

// Makes `link` a link to the folder `target`; true once it shows as one.
bool MakeFolderLink(const std::wstring& link, const std::wstring& target);

// Removes the link itself (never what it points to); nothing when `link` is not a link.
void RemoveFolderLink(const std::wstring& link);
