// The CRC-32 of two pieces one after the other, from the CRCs of the pieces: what lets ranges of
// one file be checked apart and the file as a whole.
#pragma once

#include <7zTypes.h>

// CRC(A + B) from CRC(A), CRC(B) and B's length; the CRCs are final values (7zCrc's digest).
UInt32 CombineCrc(UInt32 first, UInt32 second, UInt64 secondLength);
