// The executable's own RT_RCDATA resources: configuration (101), pictures (102-104), payload
// (200) and the embedded uninstaller (6).
#pragma once

#include <windows.h>

constexpr int kConfigResource = 101;
constexpr int kUninstallerResource = 6;
constexpr int kPayloadResource = 200;

// The bytes of RCDATA `id` of the running module and their count, or null (size 0) when the
// resource is missing, cannot be locked or is empty. The memory lives as long as the process.
const BYTE* LockOwnRcData(int id, DWORD* size);
