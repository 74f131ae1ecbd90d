// What an opened 7z database must hold before its per-file accessors may be used.
#pragma once

#include <7z.h>

// SzArEx_Open accepts a header that lacks a per-file property (names, for one) and leaves that
// table null, while the accessors (SzArEx_GetFileNameUtf16, SzArEx_IsDir, SzArEx_GetFileSize, the
// file-to-folder map) index their tables unchecked. True when every table they read is there;
// such an archive is taken as one that cannot be opened.
bool ArchiveTablesPresent(const CSzArEx& db);
