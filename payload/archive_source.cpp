#include "payload/archive_source.h"

bool OpenSourceStream(const ArchiveSource& source, SourceStream& stream) {
  stream.encrypted = source.encrypted;
  if (source.encrypted) return OpenCipherLookStream(stream.cipher, source.bytes, source.size);
  InitMemoryLookStream(stream.memory, source.bytes, source.size);
  return true;
}

void CloseSourceStream(SourceStream& stream) {
  if (stream.encrypted) CloseCipherLookStream(stream.cipher);
}

ILookInStreamPtr SourceLook(const SourceStream& stream) {
  return stream.encrypted ? &stream.cipher.vt : &stream.memory.vt;
}
