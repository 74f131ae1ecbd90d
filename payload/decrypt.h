// Decryption of the payload resource: a 16-byte IV, then the AES-256-CBC ciphertext (PKCS #7
// padding) of a 7z archive, under the build's PayloadKey.
#pragma once

#include <windows.h>

#include <vector>

// Empties `plaintext` and fills it with the archive; false on any failure (the buffer's contents
// are then meaningless). Keeps no state between calls.
bool DecryptPayload(const BYTE* data, DWORD size, std::vector<BYTE>& plaintext);
