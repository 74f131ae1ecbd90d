#include "app/resources.h"

const BYTE* LockOwnRcData(int id, DWORD* size) {
  *size = 0;
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), RT_RCDATA);
  HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
  const BYTE* bytes = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
  DWORD length = found ? SizeofResource(nullptr, found) : 0;
  if (!bytes || length == 0) return nullptr;
  *size = length;
  return bytes;
}
