#include "payload/device_names.h"

namespace {

const wchar_t* const kDeviceNames[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
const wchar_t kPorts[][4] = {L"COM", L"LPT"};
// Windows counts the superscripts ¹ ² ³ as digits of a port name.
const wchar_t kPortDigits[] = L"0123456789\u00B9\u00B2\u00B3";

// Only characters whose capital is a letter of the table matter: the ASCII letters and the
// dotless i. Anything else cannot spell a device name.
wchar_t DeviceUpper(wchar_t c) {
  if (c >= L'a' && c <= L'z') return static_cast<wchar_t>(c - (L'a' - L'A'));
  if (c == L'\u0131') return L'I';
  return c;
}

}  // namespace

bool IsDeviceName(const std::wstring& component) {
  std::wstring base = component.substr(0, component.find(L'.'));
  while (!base.empty() && base.back() == L' ') base.pop_back();
  for (wchar_t& c : base) c = DeviceUpper(c);

  for (const wchar_t* name : kDeviceNames)
    if (base == name) return true;
  if (base.size() != 4) return false;
  for (const wchar_t* port : kPorts)
    if (base.compare(0, 3, port) == 0 && std::wstring(kPortDigits).find(base[3]) != std::wstring::npos)
      return true;
  return false;
}
