/*
 * Translates an address in the loaded executable into an offset in its file, and finds that file's
 * path. OwnFileOffset checks the image's headers and turns the pointer into an RVA, which
 * FileOffsetOfRva looks up in the section table.
 */
#include "payload/own_file.h"

bool FileOffsetOfRva(const IMAGE_SECTION_HEADER* sections, unsigned count, uint64_t rva,
                     uint64_t length, uint64_t* offset) {
  for (unsigned k = 0; k < count; ++k) {
    const IMAGE_SECTION_HEADER& s = sections[k];
    if (rva < s.VirtualAddress || s.PointerToRawData == 0) continue;
    const uint64_t into = rva - s.VirtualAddress;
    // Compares by subtraction because `into + length` could wrap. With 0x200 raw bytes and `into`
    // 0x1F0, a length of 0x10 fits and 0x11 does not.
    if (into >= s.SizeOfRawData || length > s.SizeOfRawData - into) continue;
    *offset = s.PointerToRawData + into;
    return true;
  }
  return false;
}

bool OwnFileOffset(const void* bytes, uint64_t length, uint64_t* offset) {
  const BYTE* base = reinterpret_cast<const BYTE*>(GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  if (!base || dos->e_magic != IMAGE_DOS_SIGNATURE) return false;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  if (nt->Signature != IMAGE_NT_SIGNATURE) return false;
  const BYTE* at = static_cast<const BYTE*>(bytes);
  if (at < base) return false;
  return FileOffsetOfRva(IMAGE_FIRST_SECTION(nt), nt->FileHeader.NumberOfSections,
                         static_cast<uint64_t>(at - base), length, offset);
}

std::wstring RunningExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A length equal to the buffer's size means the path was cut off, so the buffer doubles, from
    // 260 up to 33280 characters.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    if (path.size() >= 32768) return {};
    path.resize(path.size() * 2);
  }
}
