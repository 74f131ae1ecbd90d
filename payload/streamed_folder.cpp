/*
 * Splits a folder's output at file ends: the caller asks ToCut how many bytes may follow, then
 * passes no more than that to Hand.
 */
#include "payload/streamed_folder.h"

#include <7zCrc.h>

#include "payload/stage_clock.h"

UInt64 FolderOutput::ToCut(UInt64 end) {
  while (nextCut < pieces.cuts.size() && pieces.cuts[nextCut] <= produced) ++nextCut;
  // With 100 bytes produced, cuts at 100 and 250 and `end` 200, the answer is 100.
  UInt64 cut = nextCut < pieces.cuts.size() && pieces.cuts[nextCut] < end ? pieces.cuts[nextCut] : end;
  return cut - produced;
}

void FolderOutput::Hand(const Byte* data, size_t size) {
  if (size == 0) return;
  if (folderCrc) {
    StageTimer timer(kStageCrc, size);
    crc = CrcUpdate(crc, data, size);
  }
  produced += size;
  pieces.take(pieces.context, data, size);
}
