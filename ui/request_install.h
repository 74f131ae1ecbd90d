// The operation behind the install button: starts the payload job, and once the payload is
// unpacked (WM_PAYLOAD_READY), the install job.
#pragma once

#include <windows.h>

void RequestInstall(HWND window);

// Whether the payload resource exists, can be locked and holds 1 to 50 MiB; a larger payload
// is still unpacked, only the progress display is paced differently.
bool PayloadResourcePresent();
bool IsPacedPayloadSize(DWORD size);
