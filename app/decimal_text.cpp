#include "app/decimal_text.h"

std::wstring DecimalText(long long value, size_t minDigits) {
  // Counted in the unsigned type so that the most negative value has a magnitude too.
  unsigned long long magnitude =
      value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  std::wstring digits;
  do {
    digits.insert(digits.begin(), static_cast<wchar_t>(L'0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  if (digits.size() < minDigits) digits.insert(0, minDigits - digits.size(), L'0');
  return value < 0 ? L"-" + digits : digits;
}
