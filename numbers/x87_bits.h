// The bit layout of an extended-precision value, as the arithmetic and the
// trigonometric functions exchange it: a sign, a 15-bit biased exponent and a 64-bit
// significand whose top bit is the explicit integer bit; and the fields' constants and
// NaN rules that every part of the number system shares.
#pragma once

#include <cstdint>

namespace mg {

struct X87Bits {
  // Bit 15 is the sign; bits 0 to 14 the exponent, biased by kX87ExponentBias (0 for
  // zero and subnormals, kX87ExponentMask for infinities and NaNs).
  std::uint16_t signAndExponent = 0;
  // Bit 63 is the integer bit: set for every normal number, clear for zero and subnormals.
  std::uint64_t significand = 0;

  friend bool operator==(const X87Bits&, const X87Bits&) = default;
};

inline constexpr int kX87ExponentBias = 16383;
inline constexpr std::uint16_t kX87SignBit = 0x8000;
// The exponent field; all ones for infinities and NaNs.
inline constexpr std::uint16_t kX87ExponentMask = 0x7FFF;
// The largest biased exponent of a finite value.
inline constexpr int kX87MaxExponent = kX87ExponentMask - 1;
inline constexpr std::uint64_t kX87IntegerBit = std::uint64_t{1} << 63;
// The top fraction bit: set in a quiet NaN, clear in a signalling one.
inline constexpr std::uint64_t kX87QuietBit = std::uint64_t{1} << 62;

// The NaN that an invalid operation makes: negative, only the integer and quiet bits set.
inline constexpr X87Bits kX87DefaultNaN{kX87SignBit | kX87ExponentMask,
                                        kX87IntegerBit | kX87QuietBit};

// A NaN's significand made quiet, its payload kept.
constexpr std::uint64_t quietNaN(std::uint64_t significand) { return significand | kX87QuietBit; }

}  // namespace mg
