/*
 * Keeps the plug-in's folder and bundle names as two values of one per-user registry key.
 * RecordPlugin writes them, RecordedPlugin reads them back through ReadString, and RecordIsOurs
 * checks such a record against the two VST3 folders. The key's path is built from the
 * configuration on each call, so another publisher or name leads to another key.
 */
#include "install/vst3_record.h"

#include <windows.h>

#include "app/config.h"
#include "install/vst3_places.h"

namespace {

constexpr wchar_t kFolderValue[] = L"Vst3Folder";
constexpr wchar_t kBundlesValue[] = L"Vst3Bundles";

// Ordinal and case-blind, as Windows compares paths, so the result does not depend on the locale.
bool SameText(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

bool SingleName(const std::wstring& name) {
  return !name.empty() && name != L"." && name != L".." &&
         name.find_first_of(L"\\/:*?\"<>|") == std::wstring::npos;
}

// Asks for the size first, then reads; `size` counts bytes, and the second call sets it to what
// was really written. The terminators stay in the text for the caller to handle. A missing value
// or one of another type gives an empty string.
std::wstring ReadString(HKEY key, const wchar_t* name, DWORD type) {
  DWORD size = 0;
  if (RegGetValueW(key, nullptr, name, type == REG_SZ ? RRF_RT_REG_SZ : RRF_RT_REG_MULTI_SZ,
                   nullptr, nullptr, &size) != ERROR_SUCCESS ||
      size < sizeof(wchar_t))
    return {};
  std::wstring text(size / sizeof(wchar_t), L'\0');
  if (RegGetValueW(key, nullptr, name, type == REG_SZ ? RRF_RT_REG_SZ : RRF_RT_REG_MULTI_SZ,
                   nullptr, text.data(), &size) != ERROR_SUCCESS)
    return {};
  text.resize(size / sizeof(wchar_t));
  return text;
}

}  // namespace

std::wstring ProductKeyPath() {
  std::wstring publisher = ConfigGet(L"基本信息", L"publisher", L"");
  if (publisher.empty()) publisher = L"沃澜科技公司";
  return L"Software\\" + publisher + L"\\" + ConfigGet(L"基本信息", L"name", L"Lirvox");
}

void RecordPlugin(const PluginRecord& record) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, ProductKeyPath().c_str(), 0, nullptr, 0, KEY_WRITE,
                      nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  RegSetValueExW(key, kFolderValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(record.folder.c_str()),
                 static_cast<DWORD>((record.folder.size() + 1) * sizeof(wchar_t)));
  // Each name ends in a null and one more null ends the list: "A.vst3" and "B.vst3" take 7 + 7 + 1
  // = 15 characters, 30 bytes.
  std::wstring multi;
  for (const std::wstring& bundle : record.bundles) multi += bundle + L'\0';
  multi += L'\0';
  RegSetValueExW(key, kBundlesValue, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi.data()),
                 static_cast<DWORD>(multi.size() * sizeof(wchar_t)));
  RegCloseKey(key);
}

PluginRecord RecordedPlugin() {
  PluginRecord record;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, ProductKeyPath().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return record;
  record.folder = ReadString(key, kFolderValue, REG_SZ);
  if (!record.folder.empty() && record.folder.back() == L'\0') record.folder.pop_back();
  const std::wstring multi = ReadString(key, kBundlesValue, REG_MULTI_SZ);
  for (size_t start = 0; start < multi.size();) {
    const size_t end = multi.find(L'\0', start);
    const std::wstring name = multi.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    // The null that closes the list shows up here as an empty name.
    if (name.empty()) break;
    record.bundles.push_back(name);
    if (end == std::wstring::npos) break;
    start = end + 1;
  }
  RegCloseKey(key);
  return record;
}

bool RecordIsOurs(const PluginRecord& record, const std::wstring& common, const std::wstring& perUser) {
  if (record.folder.empty()) return false;
  bool place = false;
  // An empty VST3 folder is skipped, else a backslash and the product's folder name alone would
  // count as a place.
  for (const std::wstring& vst3 : {common, perUser})
    if (!vst3.empty() && SameText(record.folder, vst3 + L"\\" + kPluginFolderName)) place = true;
  if (!place) return false;
  for (const std::wstring& bundle : record.bundles)
    if (!SingleName(bundle)) return false;
  return true;
}

void DeleteProductKey() { RegDeleteTreeW(HKEY_CURRENT_USER, ProductKeyPath().c_str()); }
