// Numbers written out for the screen, the registry and the cleanup script.
#pragma once

#include <cstddef>
#include <string>

// `value` in decimal digits, padded with leading zeros to at least `minDigits` digits (after
// the sign of a negative value). Written here rather than through the C library's formatted
// printing, which brings a whole formatting engine into each executable for a few numbers.
std::wstring DecimalText(long long value, size_t minDigits = 1);
