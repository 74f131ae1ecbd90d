// The payload job: checks that the embedded payload is an archive under this build's key (its
// padding and its signature, before anything is written), then unpacks it into InstallDir
// through streams that decrypt only the blocks they read (cipher_look_stream.h), decoding its
// folders on several workers (unpack_archive.h).
#pragma once

#include <windows.h>

#include <string>

// Thread entry, started once per process with CreateThread; returns 0.
DWORD WINAPI PayloadJob(LPVOID);

// The payload resource (RT_RCDATA 200) of the running module; null when it is missing, cannot be
// locked or is empty.
const BYTE* LockPayloadResource(DWORD* size);

// Checks the resource bytes for a 7z archive and unpacks it into `targetDir`, leaving
// PayloadProgress at 100 after a successful unpacking and at 2 otherwise. True on success.
// The ciphertext is read from the executable's file where the resource lies in it, unless
// `fromFile` is false (the benchmark compares both).
bool UnpackPayload(const BYTE* resource, DWORD size, const std::wstring& targetDir, bool fromFile = true);

// Publishes the end of the job: PayloadProgress and PayloadState, and the message to the main
// window if there is one (WM_PAYLOAD_READY only while the install request stands).
void EndPayloadJob(bool succeeded);
