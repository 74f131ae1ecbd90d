// The decoder's allocator pair, used as both its main and its temporary allocator.
#pragma once

#include <7zTypes.h>

// Blocks come from the process heap (null when exhausted); freeing null does nothing.
extern const ISzAlloc SetupAllocator;
