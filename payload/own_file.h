// Where the running executable's embedded bytes lie in its own file, so that they can be read
// with ReadFile instead of through the loaded image.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// The file offset of the `length` bytes at `rva` when one of `sections` holds all of them as file
// bytes (not the zero fill past its raw data); false otherwise.
bool FileOffsetOfRva(const IMAGE_SECTION_HEADER* sections, unsigned count, uint64_t rva,
                     uint64_t length, uint64_t* offset);

// The same for bytes inside the running executable's loaded image.
bool OwnFileOffset(const void* bytes, uint64_t length, uint64_t* offset);

// The running executable's path; empty when it cannot be had.
std::wstring RunningExecutablePath();
