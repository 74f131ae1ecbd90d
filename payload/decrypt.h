// The whole plaintext of the payload resource in one buffer, for tools that want the archive
// itself; the payload job reads the resource through CipherLookStream instead.
#pragma once

#include <windows.h>

#include <vector>

// Empties `plaintext` and fills it with the archive; false on any failure (the buffer's contents
// are then meaningless). Keeps no state between calls.
bool DecryptPayload(const BYTE* data, DWORD size, std::vector<BYTE>& plaintext);
