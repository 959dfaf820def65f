// The bit layout of an extended-precision value, as the arithmetic and the
// trigonometric functions exchange it: a sign, a 15-bit biased exponent and a 64-bit
// significand whose top bit is the explicit integer bit.
#pragma once

#include <cstdint>

namespace mg {

struct X87Bits {
  // Bit 15 is the sign; bits 0 to 14 the exponent, biased by 16383 (0 for zero and
  // subnormals, 0x7FFF for infinities and NaNs).
  std::uint16_t signAndExponent = 0;
  // Bit 63 is the integer bit: set for every normal number, clear for zero and subnormals.
  std::uint64_t significand = 0;

  friend bool operator==(const X87Bits&, const X87Bits&) = default;
};

inline constexpr int kX87ExponentBias = 16383;

}  // namespace mg
