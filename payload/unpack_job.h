// The payload job: decrypts the embedded payload and unpacks its archive into InstallDir.
#pragma once

#include <windows.h>

#include <string>

// Thread entry, started once per process with CreateThread; returns 0.
DWORD WINAPI PayloadJob(LPVOID);

// The payload resource (RT_RCDATA 200) of the running module; null when it is missing, cannot be
// locked or is empty.
const BYTE* LockPayloadResource(DWORD* size);

// Decrypts the resource bytes, checks for a 7z archive and unpacks it into `targetDir`, leaving
// PayloadProgress at 100 after a successful unpacking and at 2 otherwise. True on success.
bool UnpackPayload(const BYTE* resource, DWORD size, const std::wstring& targetDir);

// Publishes the end of the job: PayloadProgress and PayloadState, and the message to the main
// window if there is one (WM_PAYLOAD_READY only while the install request stands).
void EndPayloadJob(bool succeeded);
