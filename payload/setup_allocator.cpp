/*
 * Adapts HeapAlloc and HeapFree to the decoder's callbacks, which ignore the allocator argument
 * because the pair keeps no state.
 */
#include "payload/setup_allocator.h"

#include <windows.h>

namespace {

void* HeapBlock(ISzAllocPtr, size_t size) { return HeapAlloc(GetProcessHeap(), 0, size); }

void FreeHeapBlock(ISzAllocPtr, void* address) {
  if (address) HeapFree(GetProcessHeap(), 0, address);
}

}  // namespace

const ISzAlloc SetupAllocator = {HeapBlock, FreeHeapBlock};
