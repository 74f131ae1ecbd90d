// RT_RCDATA resources: configuration (101), pictures (102-104), payload (200) and the embedded
// uninstaller (6) of the running executable, and the configuration of another copy of it.
#pragma once

#include <windows.h>

#include <string>

constexpr int kConfigResource = 101;
constexpr int kUninstallerResource = 6;
constexpr int kPayloadResource = 200;

// The bytes of RCDATA `id` of the running module and their count, or null (size 0) when the
// resource is missing, cannot be locked or is empty. The memory lives as long as the process.
const BYTE* LockOwnRcData(int id, DWORD* size);

// A copy of RCDATA `id` of the executable file at `path`, mapped as an image resource file and
// never run; empty when the file cannot be mapped or has no such resource.
std::string RcDataOfFile(const std::wstring& path, int id);

// The same for a resource of any type (RT_VERSION, ...).
std::string ResourceOfFile(const std::wstring& path, int id, const wchar_t* type);
