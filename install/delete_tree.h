// Recursive removal of a folder and everything in it. Links (junctions and symbolic links) are
// removed as links and never entered, so nothing outside the folder is touched. Read-only
// files are not forced: such a file stays, and with it its folders.
#pragma once

#include <string>

void DeleteTree(const std::wstring& directory);

// The same walk with a result: true only when the folder is gone and every entry was removed.
// A folder that cannot be enumerated is left alone; that counts as success only when the system
// answers ERROR_FILE_NOT_FOUND (a missing folder is answered with ERROR_PATH_NOT_FOUND).
bool DeleteTreeChecked(const std::wstring& directory);
