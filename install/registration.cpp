#include "install/registration.h"

#include <cstdio>

#include "app/config.h"
#include "app/decimal_text.h"
#include "app/install_state.h"
#include "payload/release_manifest.h"

namespace {

RegistryValue StringValue(const wchar_t* name, const std::wstring& text) {
  const BYTE* first = reinterpret_cast<const BYTE*>(text.c_str());
  // The byte count includes the terminating zero.
  return {name, REG_SZ, std::vector<BYTE>(first, first + (text.size() + 1) * sizeof(wchar_t))};
}

RegistryValue DwordValue(const wchar_t* name, DWORD number) {
  const BYTE* first = reinterpret_cast<const BYTE*>(&number);
  return {name, REG_DWORD, std::vector<BYTE>(first, first + sizeof(number))};
}

}  // namespace

std::wstring InstallDateText(const SYSTEMTIME& date) {
  return DecimalText(date.wYear, 4) + DecimalText(date.wMonth, 2) + DecimalText(date.wDay, 2);
}

DWORD EstimatedSizeKib(uint64_t releaseBytes) { return static_cast<DWORD>(releaseBytes >> 10); }

std::vector<RegistryValue> UninstallValues(const std::wstring& installDir, uint64_t releaseBytes,
                                           const SYSTEMTIME& today) {
  std::wstring publisher = ConfigGet(L"基本信息", L"publisher", L"");
  if (publisher.empty()) publisher = L"沃澜科技公司";
  return {
      StringValue(L"DisplayName",
                  ConfigGet(L"卸载", L"uninstall_display_name",
                            ConfigGet(L"基本信息", L"name", L"Lirvox"))),
      StringValue(L"DisplayVersion", ConfigGet(L"基本信息", L"version", L"1.0.0.0")),
      StringValue(L"Publisher", publisher),
      StringValue(L"InstallLocation", installDir),
      StringValue(L"DisplayIcon",
                  installDir + L"\\" + ConfigGet(L"发布", L"main_exe", L"Lirvox.exe")),
      // Quoted so that a directory with blanks still names one program.
      StringValue(L"UninstallString", L"\"" + installDir + L"\\uninstall.exe\" /uninstall"),
      StringValue(L"URLInfoAbout", ConfigGet(L"基本信息", L"website", L"")),
      StringValue(L"InstallDate", InstallDateText(today)),
      DwordValue(L"EstimatedSize", EstimatedSizeKib(releaseBytes)),
      // What package managers run to remove the product without a window.
      StringValue(L"QuietUninstallString",
                  L"\"" + installDir + L"\\uninstall.exe\" /uninstall /S"),
  };
}

void RegisterUninstall() {
  SYSTEMTIME today;
  GetLocalTime(&today);
  const std::vector<RegistryValue> values =
      UninstallValues(InstallDir, ReleaseManifestTotal, today);

  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, UninstallKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  // A value that cannot be written leaves a partial registration; the install still succeeds.
  for (const RegistryValue& value : values)
    RegSetValueExW(key, value.name.c_str(), 0, value.type, value.bytes.data(),
                   static_cast<DWORD>(value.bytes.size()));
  RegCloseKey(key);
}

std::wstring RegisteredInstallLocation() {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, UninstallKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return {};
  wchar_t value[260] = {};
  DWORD size = sizeof(value);
  // Only a string that fits counts: a number, bytes or a value cut short would name some
  // other directory. The call ends the text in a zero.
  const LSTATUS read =
      RegGetValueW(key, nullptr, L"InstallLocation", RRF_RT_REG_SZ, nullptr, value, &size);
  RegCloseKey(key);
  return read == ERROR_SUCCESS ? value : L"";
}
