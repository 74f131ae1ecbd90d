// The per-user entry in the system's list of installed programs. The key is also the record of
// the installation that the uninstaller reads back (InstallLocation, InstallDate) and deletes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

constexpr wchar_t ProductGuid[] = L"{5E1A7C30-94B2-4F6D-8C11-07D3B9A2E4F8}";
// Below HKEY_CURRENT_USER.
constexpr wchar_t UninstallKeyPath[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
    L"{5E1A7C30-94B2-4F6D-8C11-07D3B9A2E4F8}";

struct RegistryValue {
  std::wstring name;
  DWORD type;                // REG_SZ or REG_DWORD
  std::vector<BYTE> bytes;   // exactly what RegSetValueExW is given
};

// "%04d%02d%02d" of the date: eight digits.
std::wstring InstallDateText(const SYSTEMTIME& date);

// Whole KiB of the release, rounded down; the low 32 bits.
DWORD EstimatedSizeKib(uint64_t releaseBytes);

// The ten values in the order they are written, from the configuration (ConfigGet) and the
// given directory, release size and date. Strings carry their terminating zero.
std::vector<RegistryValue> UninstallValues(const std::wstring& installDir, uint64_t releaseBytes,
                                           const SYSTEMTIME& today);

// Creates or opens the key and writes UninstallValues(InstallDir, ReleaseManifestTotal, today).
// Failures leave the product unregistered or partly registered; they do not fail the install.
void RegisterUninstall();

// The InstallLocation of the product's uninstall registration, or "" when there is none or it
// is not a string (REG_SZ) of fewer than 260 characters.
std::wstring RegisteredInstallLocation();
