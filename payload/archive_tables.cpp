/*
 * Tests table pointers only; FolderToFile may be null when the archive has no folders.
 */
#include "payload/archive_tables.h"

bool ArchiveTablesPresent(const CSzArEx& db) {
  if (db.NumFiles == 0) return true;  // nothing is ever looked up
  return db.FileNameOffsets && db.FileNames && db.UnpackPositions && db.IsDirs && db.FileToFolder &&
         (db.db.NumFolders == 0 || db.FolderToFile);
}
