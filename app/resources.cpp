/*
 * Reads embedded resources in two ways: from the running module as a pointer into its mapped
 * memory, and from another executable file as a copy. Each step runs only if the one before it
 * succeeded.
 */
#include "app/resources.h"

const BYTE* LockOwnRcData(int id, DWORD* size) {
  *size = 0;
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), RT_RCDATA);
  HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
  const BYTE* bytes = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
  DWORD length = found ? SizeofResource(nullptr, found) : 0;
  // Missing, unlockable and empty resources all end here, with the size still 0.
  if (!bytes || length == 0) return nullptr;
  *size = length;
  return bytes;
}

std::string RcDataOfFile(const std::wstring& path, int id) { return ResourceOfFile(path, id, RT_RCDATA); }

std::string ResourceOfFile(const std::wstring& path, int id, const wchar_t* type) {
  // As a data file the module's code is neither mapped for running nor its imports resolved.
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!module) return {};
  std::string copy;
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type);
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
  // The bytes belong to the mapped module, so they must be copied before FreeLibrary unmaps it.
  if (bytes) copy.assign(bytes, SizeofResource(module, found));
  FreeLibrary(module);
  return copy;
}
