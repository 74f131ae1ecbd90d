/*
 * Turns an INI-style text embedded in the executable into colours, sizes and a shadow flag.
 * LoadSetupConfig copies the resource into SetupConfig and then runs DeriveAppearanceValues, which
 * fetches each setting as text through ConfigGet and converts it with the parsing helpers. The
 * lookups read SetupConfig as it is at that moment, so the text must be in place before values are
 * derived from it. A missing or unusable setting ends in a default and not in an error.
 */
#include "app/config.h"

#include "app/resources.h"

#include <windows.h>

#include <cwchar>
#include <cwctype>

std::wstring SetupConfig;

// Both colours are fully transparent until DeriveAppearanceValues has run; the values below
// already start at their defaults.
D2D1_COLOR_F PrimaryColor = {0, 0, 0, 0};
D2D1_COLOR_F SecondaryColor = {0, 0, 0, 0};
float CornerRadius = 4;
float WindowWidth = 420;
float WindowHeight = 400;
float UninstallWindowWidth = 540;
float UninstallWindowHeight = 400;
bool ShadowEnabled = true;

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

D2D1_COLOR_F Rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f}; }

}  // namespace

std::wstring ConfigLookup(const std::wstring& text, const std::wstring& section,
                          const std::wstring& key, const std::wstring& fallback) {
  if (text.empty()) return fallback;
  size_t header = text.find(L"[" + section + L"]");
  if (header == std::wstring::npos) return fallback;
  const size_t start = header + section.size() + 2;

  size_t end = text.size();
  if (text.size() - start >= 2) {
    size_t next = text.find(L"\n[", start);
    if (next != std::wstring::npos) end = next + 1;
  }

  // The leading newline ties the key to the start of a line, so a search for "width" does not stop
  // at "window_width". In "[a]\nk= 5 \n[b]" the section ends at index 10, the match is at 3, and
  // trimming blanks leaves "5".
  const std::wstring needle = L"\n" + key + L"=";
  size_t match = text.find(needle, start);
  while (match != std::wstring::npos && match < end) {
    size_t value = match + needle.size();
    while (value < end && IsBlank(text[value])) ++value;
    size_t line = text.find(L'\n', value);
    if (line == std::wstring::npos || line > end) line = end;
    size_t last = value < line ? line : value;
    while (last > value && (IsBlank(text[last - 1]) || text[last - 1] == L'\r')) --last;
    if (last > value) return text.substr(value, last - value);
    // An empty value does not end the search: a later line with the same key may still supply one.
    // It resumes at the newline itself, because the needle begins with it.
    match = text.find(needle, line);
  }
  return fallback;
}

std::wstring ConfigGet(const std::wstring& section, const std::wstring& key,
                       const std::wstring& fallback) {
  return ConfigLookup(SetupConfig, section, key, fallback);
}

D2D1_COLOR_F ParseConfigColor(const std::wstring& value, D2D1_COLOR_F fallback) {
  if (value.size() < 7 || value[0] != L'#') return fallback;
  const wchar_t* digits = value.c_str() + 1;
  wchar_t* stop = nullptr;
  // wcstol saturates at LONG_MAX/LONG_MIN (32-bit on Windows), which the bit picking keeps.
  long number = wcstol(digits, &stop, 16);
  // The number must use up the whole text, so "#12345G" gives the fallback. "#7C3AED" passes and
  // splits into 124, 58 and 237.
  if (stop != value.c_str() + value.size()) return fallback;
  unsigned long bits = static_cast<unsigned long>(number);
  return Rgb((bits >> 16) & 0xFF, (bits >> 8) & 0xFF, bits & 0xFF);
}

int ParseConfigInt(const std::wstring& value) { return _wtoi(value.c_str()); }

bool WideEquals(const std::wstring& text, const wchar_t* literal) {
  return text.size() == wcslen(literal) && text.compare(literal) == 0;
}

void DeriveAppearanceValues() {
  PrimaryColor = ParseConfigColor(ConfigGet(L"界面", L"primary_color", L"#7C3AED"), Rgb(124, 58, 237));
  SecondaryColor =
      ParseConfigColor(ConfigGet(L"界面", L"secondary_color", L"#F6C84A"), Rgb(246, 200, 74));

  // Text that is not a number reads as 0. That is a valid radius, but it lies below the minimum of
  // each window size and so selects the default: a window_width of 319 becomes 420, while 320 is
  // kept.
  int radius = ParseConfigInt(ConfigGet(L"界面", L"corner_radius", L"4"));
  CornerRadius = radius < 0 ? 4.0f : static_cast<float>(radius);
  int width = ParseConfigInt(ConfigGet(L"界面", L"window_width", L"420"));
  WindowWidth = width < 320 ? 420.0f : static_cast<float>(width);
  int height = ParseConfigInt(ConfigGet(L"界面", L"window_height", L"400"));
  WindowHeight = height < 300 ? 400.0f : static_cast<float>(height);
  int uninstallWidth = ParseConfigInt(ConfigGet(L"界面", L"uninstall_window_width", L"540"));
  UninstallWindowWidth = uninstallWidth < 320 ? 540.0f : static_cast<float>(uninstallWidth);
  int uninstallHeight = ParseConfigInt(ConfigGet(L"界面", L"uninstall_window_height", L"400"));
  UninstallWindowHeight = uninstallHeight < 300 ? 400.0f : static_cast<float>(uninstallHeight);
  ShadowEnabled = !WideEquals(ConfigGet(L"界面", L"shadow", L"1"), L"0");
}

void LoadSetupConfig() {
  SetupConfig.clear();
  DWORD size = 0;
  const BYTE* bytes = LockOwnRcData(kConfigResource, &size);
  if (bytes && size >= sizeof(wchar_t)) {
    // The division drops an odd last byte: 5 bytes give 2 code units.
    SetupConfig.assign(reinterpret_cast<const wchar_t*>(bytes), size / sizeof(wchar_t));
  }
  DeriveAppearanceValues();
}
