// Values fixed when one installer is built. The packaging tool compiles them into each installer
// (and its uninstaller); test programs link their own definitions.
#pragma once

// The AES-256 key of the payload: the 32 bytes of a 32-character ASCII text.
extern const unsigned char PayloadKey[32];

// Number of files in the release the payload was made from.
extern const unsigned ReleaseFileCount;

// Bytes of those files together, as they are on disk once unpacked.
extern const unsigned long long ReleaseUnpackedBytes;

// Host name of the maker's web API for uninstall feedback; empty means no request is sent.
extern const wchar_t ApiHost[];
