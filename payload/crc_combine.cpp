#include "payload/crc_combine.h"

namespace {

// The CRC's polynomial, bit-reversed as 7zCrc and zlib use it: bit 31 is x^0.
constexpr UInt32 kPolynomial = 0xEDB88320;

// a(x) * b(x) modulo the polynomial.
UInt32 MultiplyModulo(UInt32 a, UInt32 b) {
  UInt32 product = 0;
  for (UInt32 bit = 1u << 31; bit != 0; bit >>= 1) {
    if (a & bit) product ^= b;
    b = (b & 1) ? (b >> 1) ^ kPolynomial : b >> 1;
  }
  return product;
}

}  // namespace

UInt32 CombineCrc(UInt32 first, UInt32 second, UInt64 secondLength) {
  // Appending n bytes multiplies the first CRC by x^(8n): built by squaring from x^8.
  UInt32 shift = 1u << 31;  // x^0
  UInt32 square = 1u << 23;  // x^8
  for (UInt64 n = secondLength; n != 0; n >>= 1) {
    if (n & 1) shift = MultiplyModulo(square, shift);
    square = MultiplyModulo(square, square);
  }
  return MultiplyModulo(shift, first) ^ second;
}
