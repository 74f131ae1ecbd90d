// Where an archive's bytes come from: plain bytes in memory, or the encrypted payload resource.
// Every reader opens a stream of its own over the source, so workers never share a position,
// a decryption window or a key.
#pragma once

#include <windows.h>

#include <7zTypes.h>

#include <cstdint>

#include "payload/cipher_look_stream.h"
#include "payload/memory_look_stream.h"

struct ArchiveSource {
  const BYTE* bytes = nullptr;  // the archive, or the resource when encrypted
  uint64_t size = 0;            // the archive's length either way
  bool encrypted = false;
  // When encrypted: the executable file holding the resource and its offset there, read in
  // preference to the mapped resource (null: read the resource in memory).
  const wchar_t* file = nullptr;
  uint64_t fileOffset = 0;
};

struct SourceStream {
  MemoryLookStream memory;
  CipherLookStream cipher;
  bool encrypted = false;
};

// False only when an encrypted source's key or window cannot be had.
bool OpenSourceStream(const ArchiveSource& source, SourceStream& stream);
void CloseSourceStream(SourceStream& stream);
ILookInStreamPtr SourceLook(const SourceStream& stream);

// The `size` archive bytes at `offset` (a few, kCipherPeekBytes at most), without moving the
// stream or decrypting more than they need.
bool PeekSourceBytes(SourceStream& stream, uint64_t offset, Byte* out, size_t size);

// Up to four readers of one worker (a BCJ2 folder reads four packed streams at once). look[0]
// may be a stream the worker was given rather than one of its own.
struct SourceReaders {
  SourceStream own[4];
  ILookInStreamPtr look[4] = {nullptr, nullptr, nullptr, nullptr};
  unsigned first = 0;  // own[first..count) were opened here
  unsigned count = 0;
};

// Opens readers until there are `count`; false when one cannot be had (those there stay).
bool EnsureSourceReaders(const ArchiveSource& source, SourceReaders& readers, unsigned count);
void CloseSourceReaders(SourceReaders& readers);
